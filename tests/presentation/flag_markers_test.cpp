// The twenty flags: their places and designs from the fixed sequence, the
// rules at the edges, and their pixels on the finished map.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "presentation/flag_markers.h"
#include "presentation/presentation.h"
#include "test_support.h"

namespace torveld::test {
namespace {

constexpr std::uint32_t no_third_draw = 0;

struct FlagRow {
    std::uint32_t first_state;
    int x;
    std::uint32_t second_state;
    int y;
    std::uint32_t third_state;
    int kind;
};

constexpr std::array<FlagRow, 20> flag_table{{
    {11'837'123, 320, 8'949'370, 200, 9'722'709, 1},   {4'858'052, 140, 5'065'847, 120, 12'997'982, 1},
    {235'177, 40, 12'762'824, 260, no_third_draw, 2},  {13'664'875, 360, 11'895'682, 240, no_third_draw, 2},
    {760'893, 40, 6'946'316, 160, 14'472'351, 1},      {13'262'054, 340, 6'266'897, 140, 16'138'896, 2},
    {14'620'435, 380, 943'498, 40, 15'930'917, 2},     {6'107'220, 180, 8'805'831, 180, 12'869'998, 1},
    {897'657, 60, 9'939'800, 200, 7'863'483, 1},       {5'002'386, 140, 10'447'117, 220, no_third_draw, 2},
    {10'868'636, 280, 4'425'711, 100, 4'686'582, 1},   {13'921'761, 360, 13'834'528, 280, no_third_draw, 2},
    {9'884'515, 260, 16'543'898, 320, no_third_draw, 2}, {15'283'445, 400, 3'806'180, 100, 11'662'103, 1},
    {16'441'726, 420, 4'092'489, 100, 8'956'904, 1},   {1'784'587, 80, 16'767'394, 320, no_third_draw, 2},
    {11'344'349, 300, 263'468, 40, 9'649'983, 1},      {1'678'598, 80, 1'728'433, 60, 13'403'056, 1},
    {4'772'787, 140, 765'866, 40, 4'962'245, 1},       {6'409'076, 180, 5'049'447, 120, 15'914'382, 2},
}};

// The state from which the next `steps` calls end on `state`: the generator
// run backwards, with the multiplier's inverse modulo 2^24.
std::uint32_t state_before(std::uint32_t state, int steps) {
    constexpr std::uint32_t multiplier = 16'598'013;
    constexpr std::uint32_t increment = 12'820'163;
    constexpr std::uint32_t mask = 0xFF'FFFF;
    std::uint32_t inverse = multiplier;  // Newton's iteration doubles the correct bits
    for (int i = 0; i < 5; ++i) inverse *= 2 - multiplier * inverse;
    for (int i = 0; i < steps; ++i) state = ((state - increment) * inverse) & mask;
    return state;
}

TEST(FlagMarkers, TheSequenceDrawsTheseStatesTwoOrThreeAFlag) {
    Random random;
    int draws = 0;
    for (const FlagRow& row : flag_table) {
        random.random_single();
        EXPECT_EQ(random.state(), row.first_state);
        random.random_single();
        EXPECT_EQ(random.state(), row.second_state);
        draws += 2;
        if (row.third_state != no_third_draw) {
            random.random_single();
            EXPECT_EQ(random.state(), row.third_state);
            ++draws;
        }
    }
    EXPECT_EQ(draws, 54);
}

TEST(FlagMarkers, AllTwentyFlagsLandWhereTheTableSays) {
    Random random;
    int kind_one = 0;
    for (std::size_t i = 0; i < flag_table.size(); ++i) {
        const FlagRow& row = flag_table[i];
        const FlagMarker flag = choose_flag_marker(random);
        EXPECT_EQ(flag.x_px, row.x) << "flag " << i + 1;
        EXPECT_EQ(flag.y_px, row.y) << "flag " << i + 1;
        EXPECT_EQ(static_cast<int>(flag.kind), row.kind) << "flag " << i + 1;
        EXPECT_EQ(random.state(), row.third_state != no_third_draw ? row.third_state : row.second_state)
            << "flag " << i + 1;
        kind_one += row.kind == 1 ? 1 : 0;
    }
    EXPECT_EQ(kind_one, 11);
    EXPECT_EQ(random.state(), 15'914'382u);
}

TEST(FlagMarkers, ThirdValueExactlyNineTenthsIsStillKindOne) {
    // Both sequences give Y = 180, so a third value is drawn.
    Random at_threshold(state_before(15'099'494, 3));
    EXPECT_EQ(choose_flag_marker(at_threshold).kind, FlagKind::canton_and_stripes);
    EXPECT_EQ(at_threshold.state(), 15'099'494u);
    Random above(state_before(15'099'495, 3));
    const FlagMarker flag = choose_flag_marker(above);
    EXPECT_EQ(flag.y_px, 180);
    EXPECT_EQ(flag.kind, FlagKind::diagonal_cross);
}

TEST(FlagMarkers, LargestValueGivesTheLastGridPoint) {
    Random x_draw(state_before(16'777'215, 1));
    EXPECT_EQ(choose_flag_marker(x_draw).x_px, 420);
    Random y_draw(state_before(16'777'215, 2));
    EXPECT_EQ(choose_flag_marker(y_draw).y_px, 320);
}

// The state from which the next two draws give the wanted X and Y (before
// the diagonal limit), found by walking the fixed sequence.
std::uint32_t state_giving(int x, int y) {
    Random walk;
    for (;;) {
        const std::uint32_t start = walk.state();
        Random probe(start);
        probe.random_single();
        const int px = static_cast<int>((std::uint64_t{probe.state()} * 20) >> 24) * 20 + 40;
        probe.random_single();
        const int py = static_cast<int>((std::uint64_t{probe.state()} * 15) >> 24) * 20 + 40;
        if (px == x && py == y) return start;
        walk.random_single();
    }
}

TEST(FlagMarkers, CentresStayOnOrAboveTheDiagonal) {
    struct Case {
        int x, y, placed_x;
    };
    for (const Case c : {Case{420, 260, 420}, Case{420, 280, 400}, Case{380, 320, 360}, Case{400, 280, 400}}) {
        Random random(state_giving(c.x, c.y));
        const FlagMarker flag = choose_flag_marker(random);
        EXPECT_EQ(flag.x_px, c.placed_x) << c.x << ", " << c.y;
        EXPECT_EQ(flag.y_px, c.y);
        EXPECT_EQ(flag.kind, FlagKind::diagonal_cross);  // below y 200
    }
}

// The 17 x 13 pixels around a centre, one hex digit per colour number.
std::array<std::string, 13> block_at(const platform::Frame& frame, int cx, int cy) {
    std::array<std::string, 13> rows;
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -8; dx <= 8; ++dx) rows[dy + 6] += "0123456789abcdef"[frame.pixel(cx + dx, cy + dy)];
    }
    return rows;
}

TEST(FlagMarkers, EachDesignOnTheFinishedMap) {
    HeadlessRun run;
    draw_map_picture(run.services);
    const platform::Frame& frame = run.services.screen.state().contents;
    // Flag 1, kind 1 at (320, 200): red field, blue canton, light-grey
    // stripes, black border.
    const std::array<std::string, 13> canton_and_stripes{
        "00000000000000000", "01111111444444440", "01111111444444440", "01111111444444440", "01111111777777770",
        "01111111777777770", "01111111444444440", "04444444444444440", "07777777777777770", "07777777777777770",
        "04444444444444440", "04444444444444440", "00000000000000000",
    };
    EXPECT_EQ(block_at(frame, 320, 200), canton_and_stripes);
    // Flag 3, kind 2 at (40, 260): red field, light-blue doubled diagonals.
    const std::array<std::string, 13> diagonal_cross{
        "00000000000000000", "09444444444449990", "09944444444499440", "04999444444994440", "04499944499944440",
        "04444994994444440", "04444499944444440", "04444994994444440", "04499944499944440", "04999444444994440",
        "09944444444499440", "09444444444449990", "00000000000000000",
    };
    EXPECT_EQ(block_at(frame, 40, 260), diagonal_cross);
    EXPECT_EQ(run.services.random.state(), 15'914'382u);
}

}  // namespace
}  // namespace torveld::test
