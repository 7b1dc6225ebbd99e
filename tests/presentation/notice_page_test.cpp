// The notice page, cell for cell against a reviewed golden file. Run the test
// with TORVELD_UPDATE_GOLDEN=1 to write the file anew from the page as drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "presentation/presentation.h"
#include "test_support.h"

namespace torveld {
namespace {

const std::string golden_path = std::string(TORVELD_TEST_DATA) + "/notice_page.golden";

// The attributes the page uses, one letter each.
const std::map<std::pair<int, int>, char> attribute_letters{
    {{11, 1}, '.'}, {{14, 4}, 'Y'}, {{0, 4}, 'r'}, {{0, 7}, 'g'},
    {{31, 1}, 'B'}, {{31, 4}, 'R'}, {{15, 0}, 'w'}};

std::string character(std::uint8_t code) {
    if (code == 177) return "\u2592";  // medium shade
    if (code == 251) return "\u221A";  // check mark (square root)
    if (code < 32 || code > 126) return "?";
    return std::string(1, static_cast<char>(code));
}

std::string describe(const platform::Frame& frame) {
    std::ostringstream out;
    out << "# The notice page: 25 rows of characters, then 25 rows of attributes, one letter a cell:\n"
           "# . 11 on 1, Y 14 on 4, r 0 on 4, g 0 on 7, B 31 on 1, R 31 on 4, w 15 on 0, ? other.\n";
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) out << character(frame.cell(r, c).code);
        out << "|\n";
    }
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const auto& cell = frame.cell(r, c);
            const auto it = attribute_letters.find({cell.foreground, cell.background});
            out << (it == attribute_letters.end() ? '?' : it->second);
        }
        out << "\n";
    }
    return out.str();
}

TEST(NoticePage, MatchesTheGoldenPageCellForCell) {
    test::HeadlessRun run;
    show_notice_page(run.services);
    const std::string drawn = describe(run.services.screen.state().contents);
    if (std::getenv("TORVELD_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden_path) << drawn;
        GTEST_SKIP() << "wrote " << golden_path;
    }
    std::ifstream in(golden_path);
    ASSERT_TRUE(in) << "missing " << golden_path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(drawn, golden.str());
}

TEST(NoticePage, LeavesCursorAndColoursForThePause) {
    test::HeadlessRun run;
    show_notice_page(run.services);
    const ScreenState& s = run.services.screen.state();
    EXPECT_EQ(s.mode(), 0);
    EXPECT_EQ(s.cursor.row, 3);
    EXPECT_EQ(s.cursor.column, 1);
    EXPECT_EQ(s.attribute.foreground, 15);
    EXPECT_EQ(s.attribute.background, 0);
}

TEST(NoticePage, BordersFormStraightColumnsAndOverprintsCoverTheirWords) {
    test::HeadlessRun run;
    show_notice_page(run.services);
    const platform::Frame& f = run.services.screen.state().contents;
    for (int r = 3; r <= 21; ++r) {
        EXPECT_EQ(f.cell(r, 9).code, 177) << r;
        EXPECT_EQ(f.cell(r, 72).code, 177) << r;
        EXPECT_EQ(f.cell(r, 8).code, 32) << r;
        EXPECT_EQ(f.cell(r, 73).code, 32) << r;
    }
    // Only "BONUS!" blinks in row 19; the rest keeps light cyan on blue.
    for (int c = 11; c <= 16; ++c) EXPECT_EQ(f.cell(19, c).foreground, 31) << c;
    EXPECT_EQ(f.cell(19, 16).code, '!');
    EXPECT_EQ(f.cell(19, 17).foreground, 11);
    EXPECT_EQ(f.cell(20, 23).code, '!');
    EXPECT_EQ(f.cell(16, 71).code, '.');  // row 16's text fills its body
    // The contact lines, white on black, within their columns only.
    EXPECT_EQ(f.cell(22, 35).background, 1);
    EXPECT_EQ(f.cell(22, 36).background, 0);
    EXPECT_EQ(f.cell(22, 47).background, 0);
    EXPECT_EQ(f.cell(22, 48).background, 1);
    EXPECT_EQ(f.cell(23, 32).background, 0);
    EXPECT_EQ(f.cell(23, 52).background, 0);
    EXPECT_EQ(f.cell(23, 53).background, 1);
    EXPECT_EQ(f.cell(24, 30).background, 0);
    EXPECT_EQ(f.cell(24, 55).background, 0);
    EXPECT_EQ(f.cell(24, 56).background, 1);
    EXPECT_EQ(f.cell(25, 1), (platform::TextCell{32, 11, 1}));
}

}  // namespace
}  // namespace torveld
