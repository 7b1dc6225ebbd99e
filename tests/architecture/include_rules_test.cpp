// The floors of src/ as docs/ARCHITECTURE.md draws them, held against the
// code: every folder of src/ has a row in the document's floors table, every
// row names a folder that exists, and no source file includes a header of a
// folder its row says it never includes. The document and the code cannot
// drift apart without this test failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace torveld::test {
namespace {

namespace fs = std::filesystem;

// One row of the floors table: a folder of src/ (with its trailing slash) and
// the folders whose headers its files must never include.
struct FloorRule {
    std::string folder;
    std::vector<std::string> never;
};

struct Violation {
    std::string file;      // relative to src/
    std::string included;  // as written between the quotes
    std::string rule;      // the row that forbids it
    friend bool operator==(const Violation&, const Violation&) = default;
};

std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    return cells;
}

// The rows of the table headed "| folder | holds | never includes |".
std::vector<FloorRule> read_floor_rules(std::istream& document) {
    std::vector<FloorRule> rules;
    bool in_table = false;
    for (std::string line; std::getline(document, line);) {
        if (line.starts_with("| folder | holds | never includes |")) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (!line.starts_with("|")) break;
        const std::vector<std::string> cells = cells_of(line);
        if (cells.size() < 3 || cells[0].find("---") != std::string::npos) continue;
        const std::vector<std::string> folder = backticked(cells[0]);
        if (folder.size() != 1) continue;
        rules.push_back({folder[0], backticked(cells[2])});
    }
    return rules;
}

// The row that governs a file: the longest folder that holds it.
const FloorRule* rule_for(const std::string& file, const std::vector<FloorRule>& rules) {
    const FloorRule* best = nullptr;
    for (const FloorRule& rule : rules) {
        if (file.starts_with(rule.folder) && (best == nullptr || rule.folder.size() > best->folder.size())) {
            best = &rule;
        }
    }
    return best;
}

bool is_source(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".c";
}

std::vector<std::string> quoted_includes(const fs::path& file) {
    std::vector<std::string> included;
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, include)) included.push_back(m[1]);
    }
    return included;
}

std::vector<fs::path> sources_under(const fs::path& src) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.is_regular_file() && is_source(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Violation> check_includes(const fs::path& src, const std::vector<FloorRule>& rules) {
    std::vector<Violation> found;
    for (const fs::path& file : sources_under(src)) {
        const std::string relative = fs::relative(file, src).generic_string();
        const FloorRule* rule = rule_for(relative, rules);
        if (rule == nullptr) continue;  // reported by the folder check
        for (const std::string& included : quoted_includes(file)) {
            for (const std::string& never : rule->never) {
                if (included.starts_with(never)) found.push_back({relative, included, rule->folder});
            }
        }
    }
    return found;
}

// Every folder of src/ that holds a source file, with its trailing slash.
std::vector<std::string> source_folders(const fs::path& src) {
    std::vector<std::string> folders;
    for (const fs::path& file : sources_under(src)) {
        const std::string folder = fs::relative(file.parent_path(), src).generic_string() + "/";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

std::string describe(const std::vector<Violation>& violations) {
    std::string text;
    for (const Violation& v : violations) {
        text += "  src/" + v.file + " includes \"" + v.included + "\", which the row of `" + v.rule +
                "` forbids\n";
    }
    return text;
}

std::vector<FloorRule> project_rules() {
    std::ifstream document(TORVELD_SOURCE_DIR "/docs/ARCHITECTURE.md");
    return read_floor_rules(document);
}

const fs::path project_src = TORVELD_SOURCE_DIR "/src";

TEST(IncludeRules, NoIncludeRunsTheWrongWay) {
    const std::vector<FloorRule> rules = project_rules();
    ASSERT_GE(rules.size(), 10u) << "no floors table found in docs/ARCHITECTURE.md";
    const std::vector<Violation> violations = check_includes(project_src, rules);
    EXPECT_TRUE(violations.empty()) << "includes against docs/ARCHITECTURE.md's floors:\n" << describe(violations);
}

TEST(IncludeRules, EveryFolderOfTheSourcesHasItsRowAndEveryRowItsFolder) {
    const std::vector<FloorRule> rules = project_rules();
    for (const std::string& folder : source_folders(project_src)) {
        const bool has_row =
            std::any_of(rules.begin(), rules.end(), [&](const FloorRule& r) { return r.folder == folder; });
        EXPECT_TRUE(has_row) << "src/" << folder << " has no row in docs/ARCHITECTURE.md's floors table";
    }
    for (const FloorRule& rule : rules) {
        EXPECT_TRUE(fs::is_directory(project_src / rule.folder)) << "the floors table names src/" << rule.folder
                                                                 << ", which does not exist";
        for (const std::string& never : rule.never) {
            EXPECT_TRUE(fs::exists(project_src / never)) << "the row of `" << rule.folder << "` names `" << never
                                                         << "`, which is not in src/";
        }
    }
}

// The checker itself, on a tree of three floors with one wrong include.
TEST(IncludeRules, AWrongIncludeIsFoundWithTheRowThatForbidsIt) {
    std::istringstream document(
        "Some text.\n\n"
        "| folder | holds | never includes |\n"
        "| --- | --- | --- |\n"
        "| `low/` | the bottom | `mid/`, `top/` |\n"
        "| `mid/` | the middle | `top/` |\n"
        "| `mid/inner/` | a room of the middle | `top/`, `low/secret.h` |\n"
        "| `top/` | the top | — |\n"
        "\nMore text, | not a row |\n");
    const std::vector<FloorRule> rules = read_floor_rules(document);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[2].folder, "mid/inner/");
    EXPECT_EQ(rules[2].never, (std::vector<std::string>{"top/", "low/secret.h"}));
    EXPECT_TRUE(rules[3].never.empty());

    TempDir tree("torveld-include-rules");
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((tree.path() / name).parent_path());
        std::ofstream(tree.path() / name) << text;
    };
    write("low/base.h", "#pragma once\n#include <vector>\n");
    write("mid/service.cpp", "#include \"low/base.h\"\n#include \"top/program.h\"\n");
    write("mid/inner/room.cpp", "#include \"low/base.h\"\n  #  include \"low/secret.h\"\n");
    write("top/program.h", "#include \"mid/service.h\"\n#include \"low/base.h\"\n");
    EXPECT_EQ(check_includes(tree.path(), rules),
              (std::vector<Violation>{{"mid/inner/room.cpp", "low/secret.h", "mid/inner/"},
                                      {"mid/service.cpp", "top/program.h", "mid/"}}));
}

}  // namespace
}  // namespace torveld::test
