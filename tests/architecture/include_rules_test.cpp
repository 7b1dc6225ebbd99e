// The floors of src/ as docs/ARCHITECTURE.md draws them, held against the
// code: every folder of src/ has a row in the document's floors table, every
// row names a folder that exists, every source file includes only headers of
// its own floor and of the floors its row allows, and every library made under
// src/ links only libraries of those floors (the links as the build's own
// target graph holds them). A new folder is allowed nowhere until rows name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "markdown_table.h"
#include "temp_dir.h"

namespace torveld::test {
namespace {

namespace fs = std::filesystem;

// One row of the floors table: a folder of src/ (with its trailing slash) and
// the folders whose headers and libraries its files and libraries may use
// besides its own.
struct FloorRule {
    std::string folder;
    std::vector<std::string> may;
};

// A file's include, or a library's link, that its row does not allow.
struct Violation {
    std::string user;  // the file relative to src/, or the library's name
    std::string used;  // the header as written between the quotes, or the linked library
    std::string rule;  // the row that governs the user, or "" when it has none
    friend bool operator==(const Violation&, const Violation&) = default;
    friend void PrintTo(const Violation& v, std::ostream* out) {
        *out << "{" << v.user << ", " << v.used << ", " << v.rule << "}";
    }
};

// The rows of the table headed "| folder | holds | may include |".
std::vector<FloorRule> read_floor_rules(std::istream& document) {
    std::vector<FloorRule> rules;
    bool in_table = false;
    for (std::string line; std::getline(document, line);) {
        if (line.starts_with("| folder | holds | may include |")) {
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

// The row that governs a path relative to src/ (a file, or a folder with its
// trailing slash): the row of the folder that holds it directly, or none. A
// row governs none of its folder's sub-folders, which have rows of their own.
const FloorRule* rule_for(const std::string& path, const std::vector<FloorRule>& rules) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (const FloorRule& rule : rules) {
        if (rule.folder == folder) return &rule;
    }
    return nullptr;
}

// Whether a user governed by `rule` may use what lies in `path` (a header or
// a library's folder, relative to src/): the row that governs the path must be
// the user's own or one the user's row names. A path under no row is allowed
// to nobody.
bool allowed(const FloorRule& rule, const std::string& path, const std::vector<FloorRule>& rules) {
    const FloorRule* owner = rule_for(path, rules);
    if (owner == nullptr) return false;
    if (owner->folder == rule.folder) return true;
    return std::find(rule.may.begin(), rule.may.end(), owner->folder) != rule.may.end();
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

// Every quoted include under src/ that its file's row does not allow; a file
// under no row has every include found.
std::vector<Violation> check_includes(const fs::path& src, const std::vector<FloorRule>& rules) {
    std::vector<Violation> found;
    for (const fs::path& file : sources_under(src)) {
        const std::string relative = fs::relative(file, src).generic_string();
        const FloorRule* rule = rule_for(relative, rules);
        for (const std::string& included : quoted_includes(file)) {
            if (rule == nullptr || !allowed(*rule, included, rules)) {
                found.push_back({relative, included, rule == nullptr ? "" : rule->folder});
            }
        }
    }
    return found;
}

// One link of the build's target graph, as tests/architecture/CMakeLists.txt
// writes it: each folder relative to src/ with its trailing slash, or
// "outside:<folder>/" for a library made elsewhere in the project.
struct TargetLink {
    std::string target;
    std::string folder;
    std::string linked;
    std::string linked_folder;
};

std::vector<TargetLink> read_target_links(std::istream& in) {
    std::vector<TargetLink> links;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TargetLink link;
        if (fields >> link.target >> link.folder >> link.linked >> link.linked_folder) links.push_back(link);
    }
    return links;
}

// Every link whose library's row does not allow the folder of what it links.
std::vector<Violation> check_links(const std::vector<TargetLink>& links, const std::vector<FloorRule>& rules) {
    std::vector<Violation> found;
    for (const TargetLink& link : links) {
        const FloorRule* rule = rule_for(link.folder, rules);
        if (rule == nullptr || !allowed(*rule, link.linked_folder, rules)) {
            found.push_back({link.target, link.linked, rule == nullptr ? "" : rule->folder});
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

std::string describe(const std::vector<Violation>& violations, const std::string& verb) {
    std::string text;
    for (const Violation& v : violations) {
        text += "  " + v.user + " " + verb + " \"" + v.used + "\", which " +
                (v.rule.empty() ? std::string("no row governs") : "the row of `" + v.rule + "` does not allow") + "\n";
    }
    return text;
}

std::vector<FloorRule> project_rules() {
    std::ifstream document(TORVELD_SOURCE_DIR "/docs/ARCHITECTURE.md");
    return read_floor_rules(document);
}

std::vector<TargetLink> project_links() {
    std::ifstream in(TORVELD_FLOOR_LINKS);
    return read_target_links(in);
}

const fs::path project_src = TORVELD_SOURCE_DIR "/src";

TEST(IncludeRules, EveryIncludeIsOneItsRowAllows) {
    const std::vector<FloorRule> rules = project_rules();
    ASSERT_GE(rules.size(), 10u) << "no floors table found in docs/ARCHITECTURE.md";
    const std::vector<Violation> violations = check_includes(project_src, rules);
    EXPECT_TRUE(violations.empty()) << "includes against docs/ARCHITECTURE.md's floors:\n"
                                    << describe(violations, "includes");
}

TEST(IncludeRules, EveryLinkOfTheBuildIsOneItsRowAllows) {
    const std::vector<FloorRule> rules = project_rules();
    const std::vector<TargetLink> links = project_links();
    // The graph is the build's: the file must hold the links every build has.
    const auto has_link = [&](const std::string& target, const std::string& linked) {
        return std::any_of(links.begin(), links.end(),
                           [&](const TargetLink& l) { return l.target == target && l.linked == linked; });
    };
    ASSERT_TRUE(has_link("torveld_presentation", "torveld_services") && has_link("torveld_vga", "torveld_platform"))
        << TORVELD_FLOOR_LINKS << " does not hold the build's target graph";
    const std::vector<Violation> violations = check_links(links, rules);
    EXPECT_TRUE(violations.empty()) << "links against docs/ARCHITECTURE.md's floors:\n"
                                    << describe(violations, "links");
}

// Whether `file` includes libsixel's header.
bool includes_libsixel(const fs::path& file) {
    static const std::regex sixel_header(R"(^\s*#\s*include\s*[<"]sixel\.h[>"])");
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, sixel_header)) return true;
    }
    return false;
}

// libsixel is the tests' and the benchmark's (tests/support/sixel_reference/):
// the program links none of it, so nothing under src/ may include its header.
TEST(IncludeRules, NoSourceOfTheProgramIncludesLibsixel) {
    // The scan finds the include where it is: in the reference encoder.
    ASSERT_TRUE(includes_libsixel(TORVELD_SOURCE_DIR "/tests/support/sixel_reference/sixel_encoder.cpp"))
        << "the scan does not find libsixel's include in the reference encoder";
    std::vector<std::string> including;
    for (const fs::path& file : sources_under(project_src)) {
        if (includes_libsixel(file)) including.push_back(fs::relative(file, project_src).generic_string());
    }
    EXPECT_TRUE(including.empty()) << "under src/, these include libsixel: " << ::testing::PrintToString(including);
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
        for (const std::string& may : rule.may) {
            const bool is_row =
                std::any_of(rules.begin(), rules.end(), [&](const FloorRule& r) { return r.folder == may; });
            EXPECT_TRUE(is_row) << "the row of `" << rule.folder << "` names `" << may
                                << "`, which has no row of its own";
        }
    }
}

// The checker itself, on a tree of four floors (one of them without a row),
// with the includes and links its rows do not allow.
class IncludeRulesChecker : public ::testing::Test {
protected:
    std::vector<FloorRule> rules() {
        std::istringstream document(
            "Some text.\n\n"
            "| folder | holds | may include |\n"
            "| --- | --- | --- |\n"
            "| `low/` | the bottom | — |\n"
            "| `mid/` | the middle | `low/` |\n"
            "| `mid/inner/` | a room of the middle | `mid/` |\n"
            "| `top/` | the top | `low/`, `mid/`, `mid/inner/` |\n"
            "\nMore text, | not a row |\n");
        return read_floor_rules(document);
    }
};

TEST_F(IncludeRulesChecker, ReadsTheRowsOfTheTableOnly) {
    const std::vector<FloorRule> read = rules();
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[2].folder, "mid/inner/");
    EXPECT_EQ(read[2].may, (std::vector<std::string>{"mid/"}));
    EXPECT_EQ(read[3].may, (std::vector<std::string>{"low/", "mid/", "mid/inner/"}));
    EXPECT_TRUE(read[0].may.empty());
}

TEST_F(IncludeRulesChecker, FindsEveryIncludeItsRowDoesNotAllow) {
    TempDir tree("torveld-include-rules");
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((tree.path() / name).parent_path());
        std::ofstream(tree.path() / name) << text;
    };
    write("low/base.h", "#pragma once\n#include <vector>\n#include \"low/other.h\"\n");
    write("mid/service.cpp", "#include \"low/base.h\"\n#include \"top/program.h\"\n");
    // A parent's row allows none of its sub-folder: mid/inner/ is a floor of its own.
    write("mid/other.cpp", "#include \"mid/inner/room.h\"\n");
    write("mid/inner/room.cpp", "#include \"mid/service.h\"\n  #  include \"low/base.h\"\n");
    write("top/program.h", "#include \"mid/service.h\"\n#include \"mid/inner/room.h\"\n#include \"new/thing.h\"\n");
    // A folder with no row: its own includes and every include of it fail,
    // even where its parent's row is allowed.
    write("new/thing.cpp", "#include \"low/base.h\"\n");
    write("low/deeper/part.h", "#pragma once\n");
    write("mid/deep_user.cpp", "#include \"low/deeper/part.h\"\n");
    EXPECT_EQ(check_includes(tree.path(), rules()),
              (std::vector<Violation>{{"mid/deep_user.cpp", "low/deeper/part.h", "mid/"},
                                      {"mid/inner/room.cpp", "low/base.h", "mid/inner/"},
                                      {"mid/other.cpp", "mid/inner/room.h", "mid/"},
                                      {"mid/service.cpp", "top/program.h", "mid/"},
                                      {"new/thing.cpp", "low/base.h", ""},
                                      {"top/program.h", "new/thing.h", "top/"}}));
}

TEST_F(IncludeRulesChecker, FindsEveryLinkItsRowDoesNotAllow) {
    std::istringstream file(
        "lib_mid mid/ lib_low low/\n"
        "lib_mid mid/ lib_mid_helpers mid/\n"
        "lib_low low/ lib_mid mid/\n"
        "lib_room mid/inner/ lib_low low/\n"
        "lib_top top/ lib_tool outside:tools/x/\n"
        "lib_new new/ lib_low low/\n"
        "lib_mid mid/ lib_deep low/deeper/\n"
        "not a line\n");
    const std::vector<TargetLink> links = read_target_links(file);
    ASSERT_EQ(links.size(), 7u);
    EXPECT_EQ(check_links(links, rules()), (std::vector<Violation>{{"lib_low", "lib_mid", "low/"},
                                                                   {"lib_room", "lib_low", "mid/inner/"},
                                                                   {"lib_top", "lib_tool", "top/"},
                                                                   {"lib_new", "lib_low", ""},
                                                                   {"lib_mid", "lib_deep", "mid/"}}));
}

}  // namespace
}  // namespace torveld::test
