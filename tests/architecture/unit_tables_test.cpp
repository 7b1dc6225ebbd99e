// The tables of units in the docs, held against the code: docs/ARCHITECTURE.md's
// "units below the services" and the "| unit | holds |" table of every README
// under src/. Every unit a row names exists; every name of an operation that a
// row's words give (in backticks, lower_snake) is in the row's files; and a
// README's table names every file of its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "markdown_table.h"

namespace torveld::test {
namespace {

namespace fs = std::filesystem;

struct UnitRow {
    std::vector<std::string> units;  // as written: "file.h", "unit.*", "folder/"
    std::vector<std::string> names;  // the operations its words name
};

// The operation names among a cell's backticked words: lower_snake with an
// underscore, or such a name after a namespace ("vga::render_frame").
std::vector<std::string> operation_names(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex operation(R"(^(?:[a-z]+::)*([a-z][a-z0-9]*(?:_[a-z0-9]+)+)$)");
    for (const std::string& word : backticked(cell)) {
        std::smatch m;
        if (std::regex_match(word, m, operation)) names.push_back(m[1]);
    }
    return names;
}

// The rows of the first table headed by `header` after the line `after`
// (empty: from the start).
std::vector<UnitRow> read_unit_table(std::istream& document, const std::string& after, const std::string& header) {
    std::vector<UnitRow> rows;
    bool found_after = after.empty();
    bool in_table = false;
    for (std::string line; std::getline(document, line);) {
        if (!found_after) {
            found_after = line.starts_with(after);
            continue;
        }
        if (!in_table) {
            in_table = line.starts_with(header);
            continue;
        }
        if (!line.starts_with("|")) break;
        const std::vector<std::string> cells = cells_of(line);
        if (cells.size() < 2 || cells[0].find("---") != std::string::npos) continue;
        rows.push_back({backticked(cells[0]), operation_names(cells[1])});
    }
    return rows;
}

// The files a unit names under folder: "unit.*" every file of that stem,
// "folder/" every file under it, else the file itself; empty when none exists.
std::vector<fs::path> files_of(const fs::path& folder, const std::string& unit) {
    std::vector<fs::path> files;
    if (unit.ends_with("/")) {
        if (!fs::is_directory(folder / unit)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(folder / unit)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    } else if (unit.ends_with(".*")) {
        const fs::path stem = folder / unit.substr(0, unit.size() - 2);
        if (!fs::is_directory(stem.parent_path())) return files;
        for (const auto& entry : fs::directory_iterator(stem.parent_path())) {
            if (entry.is_regular_file() && entry.path().stem() == stem.filename()) files.push_back(entry.path());
        }
    } else if (fs::is_regular_file(folder / unit)) {
        files.push_back(folder / unit);
    }
    return files;
}

// Whether the word is in the code of the files as a name: not in an include
// line, nor as a file's name ("area_average.h").
bool holds_word(const std::vector<fs::path>& files, const std::string& word) {
    const std::regex whole("\\b" + word + "\\b(?!\\.(h|cpp|js)\\b)");
    return std::any_of(files.begin(), files.end(), [&](const fs::path& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("#include") && std::regex_search(line, whole)) return true;
        }
        return false;
    });
}

// What is wrong with a table's rows, one line each.
std::vector<std::string> check_rows(const fs::path& folder, const std::vector<UnitRow>& rows) {
    std::vector<std::string> problems;
    for (const UnitRow& row : rows) {
        std::vector<fs::path> files;
        for (const std::string& unit : row.units) {
            const std::vector<fs::path> found = files_of(folder, unit);
            if (found.empty()) problems.push_back("`" + unit + "` names no file");
            files.insert(files.end(), found.begin(), found.end());
        }
        for (const std::string& name : row.names) {
            if (!files.empty() && !holds_word(files, name)) {
                problems.push_back("`" + name + "` is not in " + row.units.front());
            }
        }
    }
    return problems;
}

// The files of folder (not of its sub-folders) that no row names.
std::vector<std::string> unnamed_files(const fs::path& folder, const std::vector<UnitRow>& rows) {
    std::set<fs::path> named;
    for (const UnitRow& row : rows) {
        for (const std::string& unit : row.units) {
            for (const fs::path& file : files_of(folder, unit)) named.insert(file);
        }
    }
    std::vector<std::string> unnamed;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "README.md" || name == "CMakeLists.txt") continue;
        if (!named.contains(entry.path())) unnamed.push_back(name);
    }
    std::sort(unnamed.begin(), unnamed.end());
    return unnamed;
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += "  " + item + "\n";
    return text;
}

const fs::path project = TORVELD_SOURCE_DIR;

TEST(UnitTables, ArchitecturesUnitsBelowTheServicesExistAndHoldTheOperationsTheyName) {
    std::ifstream document(project / "docs/ARCHITECTURE.md");
    const std::vector<UnitRow> rows = read_unit_table(document, "## The units below the services", "| unit | holds |");
    ASSERT_GE(rows.size(), 10u) << "no table of units found in docs/ARCHITECTURE.md";
    const std::vector<std::string> problems = check_rows(project / "src", rows);
    EXPECT_TRUE(problems.empty()) << "docs/ARCHITECTURE.md's units:\n" << lines(problems);
}

TEST(UnitTables, EveryReadmesTableNamesEveryFileOfItsFolderAndOnlyFilesThatExist) {
    int tables = 0;
    for (const auto& entry : fs::recursive_directory_iterator(project / "src")) {
        if (entry.path().filename() != "README.md") continue;
        std::ifstream readme(entry.path());
        const std::vector<UnitRow> rows = read_unit_table(readme, "", "| unit | holds |");
        if (rows.empty()) continue;
        ++tables;
        const fs::path folder = entry.path().parent_path();
        const std::string where = fs::relative(entry.path(), project).string();
        const std::vector<std::string> problems = check_rows(folder, rows);
        EXPECT_TRUE(problems.empty()) << where << ":\n" << lines(problems);
        const std::vector<std::string> unnamed = unnamed_files(folder, rows);
        EXPECT_TRUE(unnamed.empty()) << where << " names no unit for:\n" << lines(unnamed);
    }
    EXPECT_GE(tables, 3) << "the READMEs of src/backends/terminal/, src/backends/web/ and src/tty/ have tables";
}

// The checker itself, on a folder of three units and a table with a row of
// each kind of fault.
TEST(UnitTables, TheCheckerFindsMissingUnitsMissingOperationsAndUnnamedFiles) {
    const fs::path folder = fs::temp_directory_path() / ("torveld-unit-tables-" + std::to_string(::getpid()));
    fs::create_directories(folder / "inner");
    std::ofstream(folder / "alpha.h") << "int scale_alpha(int);\n";
    std::ofstream(folder / "alpha.cpp") << "int scale_alpha(int x) { return x; }\n";
    std::ofstream(folder / "beta.h") << "#include \"alpha_scale.h\"\n// see alpha_scale.cpp\nvoid beta_thing();\n";
    std::ofstream(folder / "inner" / "gamma.h") << "void gamma_ray();\n";
    std::ofstream(folder / "stray.js") << "\n";
    std::istringstream document(
        "# Title\n\n| unit | holds |\n| --- | --- |\n"
        "| `alpha.*` | `scale_alpha` and `alpha_scale`, `Alpha`, `O_TMPFILE` |\n"
        "| `beta.h`, `delta.h` | `ns::beta_thing`, `alpha_scale` |\n"
        "| `inner/` | `gamma_ray` |\n"
        "\n| unit | holds |\n| --- | --- |\n| `second.h` | not read |\n");
    const std::vector<UnitRow> rows = read_unit_table(document, "", "| unit | holds |");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].names, (std::vector<std::string>{"scale_alpha", "alpha_scale"}));
    EXPECT_EQ(check_rows(folder, rows),
              (std::vector<std::string>{"`alpha_scale` is not in alpha.*", "`delta.h` names no file",
                                        "`alpha_scale` is not in beta.h"}));
    EXPECT_EQ(unnamed_files(folder, rows), (std::vector<std::string>{"stray.js"}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace torveld::test
