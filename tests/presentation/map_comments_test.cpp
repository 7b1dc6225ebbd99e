// The heading and five comments over the map, with their pauses timed on the
// headless virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "presentation/presentation.h"
#include "test_support.h"

namespace torveld::test {
namespace {

// The characters printed in a text row of a graphics mode, from column 1 up
// to the last printed cell.
std::string printed_row(const ScreenState& s, int row) {
    std::string text;
    for (int column = 1; column <= s.info.columns; ++column) {
        const platform::PrintedGlyph& g = s.contents.printed[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
        text += g.code == platform::PrintedGlyph::none ? ' ' : static_cast<char>(g.code);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(MapComments, PrintsTheHeadingAndQuotedCommentsInTheirRows) {
    HeadlessRun run;
    run.services.screen.set_screen_mode(12);
    show_map_comments(run.services);
    const ScreenState& s = run.services.screen.state();
    EXPECT_EQ(printed_row(s, 3), std::string(13, ' ') + "User Comments on Grand Column Tactician");
    const std::string indent(4, ' ');
    EXPECT_EQ(printed_row(s, 5), indent + "\"... simple, subtle, and addictive !\"");
    EXPECT_EQ(printed_row(s, 8), indent + "\"This game is fantastic. A MUST for Civil War buffs !\"");
    EXPECT_EQ(printed_row(s, 11), indent + "\"Excellent game ! The BEST IBM game I've EVER downloaded!\"");
    EXPECT_EQ(printed_row(s, 14), indent + "\"I'd just like to say that I LOVE this game!\"");
    EXPECT_EQ(printed_row(s, 17), indent + "\"... more enjoyable hours per dollar than any other game\"");
    EXPECT_EQ(s.contents.printed[2 * 80 + 13].colour, 11);  // the heading in light cyan
    EXPECT_EQ(s.contents.printed[4 * 80 + 4].colour, 15);   // quotes and comments in white
    EXPECT_EQ(s.contents.printed[16 * 80 + 60].colour, 15);
    EXPECT_EQ(s.attribute.foreground, 15);
    EXPECT_EQ(s.cursor.row, 18);
    EXPECT_EQ(s.cursor.column, 1);
}

TEST(MapComments, PausesOneSecondAfterEachButThreeAfterTheLast) {
    HeadlessRun run;
    run.services.screen.set_screen_mode(12);
    show_map_comments(run.services);
    EXPECT_EQ(run.platform.elapsed_ms(), 8'000);  // 1 + 4 x 1 + 3
}

TEST(MapComments, KeysTypedAheadEndOnePauseEach) {
    platform::HeadlessOptions options;
    options.keys = {{0.0, {'a', 0}}, {0.0, {0, 59}}};
    HeadlessRun run(options);
    run.services.screen.set_screen_mode(12);
    show_map_comments(run.services);
    // The heading's pause and the first comment's end at once.
    EXPECT_EQ(run.platform.elapsed_ms(), 6'000);
    EXPECT_EQ(run.services.keyboard.poll_key(), "");
}

}  // namespace
}  // namespace torveld::test
