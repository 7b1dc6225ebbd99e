// What changed between two pictures, and the parts of the shown picture that
// are sent again for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/picture_changes.h"
#include "scaling/coverage_scale.h"
#include "test_pictures.h"

namespace torveld::platform::terminal {
namespace {

using scaling::Rect;

void set(vga::IndexedImage& image, int x, int y) { image.pixels[static_cast<std::size_t>(y * image.width_px + x)] = 9; }

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::vga {
static void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.width_px << " x " << r.height_px << " at (" << r.x << ", " << r.y << ")";
}
}  // namespace torveld::vga

namespace torveld::platform::terminal {
namespace {

TEST(ChangedRects, EachRunOfChangedRowsAsWideAsItsChanges) {
    const vga::IndexedImage before = test::blank_picture(40, 30);
    vga::IndexedImage after = before;
    EXPECT_TRUE(changed_rects(before, after).empty());
    set(after, 3, 2);
    set(after, 17, 3);  // the next row: the same run
    set(after, 39, 29);  // the last pixel: a run of its own
    EXPECT_EQ(changed_rects(before, after), (std::vector<Rect>{{3, 2, 15, 2}, {39, 29, 1, 1}}));
    // Pictures of other sizes have no changes to compare.
    EXPECT_TRUE(changed_rects(before, test::blank_picture(40, 31)).empty());
}

struct PartsCase {
    const char* name;
    std::vector<Rect> changed;
    scaling::Size size;
    scaling::Size grid;
    int height_step;
    std::vector<Rect> parts;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class ScaledParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ScaledParts, CoverEveryPixelThatShowsAChange) {
    const PartsCase& c = GetParam();
    EXPECT_EQ(scaled_parts(c.changed, {40, 30}, c.size, c.grid, c.height_step), c.parts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledParts,
    ::testing::ValuesIn(std::vector<PartsCase>{
        {"same size, by the pixel", {{3, 2, 15, 2}}, {40, 30}, {1, 1}, 1, {{3, 2, 15, 2}}},
        {"twice", {{3, 2, 15, 2}}, {80, 60}, {1, 1}, 1, {{6, 4, 30, 4}}},
        // Sixels: from a cell's corner, in whole cells across, whole sixels down.
        {"cells of 8 x 16, sixels", {{3, 2, 15, 2}}, {80, 60}, {8, 16}, 6, {{0, 0, 40, 12}}},
        // The picture's bottom cuts the last sixels short.
        {"at the bottom", {{39, 29, 1, 1}}, {80, 60}, {8, 16}, 6, {{72, 48, 8, 12}}},
        {"the bottom within a sixel", {{39, 29, 1, 1}}, {80, 60}, {8, 13}, 6, {{72, 52, 8, 8}}},
        // Smaller: every pixel that averages a changed one, both neighbours
        // of a split pixel.
        {"smaller", {{3, 2, 1, 1}}, {30, 20}, {1, 1}, 1, {{2, 1, 1, 1}}},
        {"smaller, split", {{5, 4, 1, 1}}, {30, 20}, {1, 1}, 1, {{3, 2, 2, 2}}},
        // Parts that overlap once widened are one, again in whole sixels.
        // [0, 6) and [4, 10) make [0, 10), then [0, 12).
        {"overlapping once widened", {{0, 0, 2, 2}, {6, 4, 2, 5}}, {40, 30}, {8, 4}, 6, {{0, 0, 8, 12}}},
        {"far apart", {{0, 0, 2, 2}, {30, 25, 2, 2}}, {40, 30}, {8, 8}, 6, {{0, 0, 8, 6}, {24, 24, 8, 6}}},
    }),
    [](const ::testing::TestParamInfo<PartsCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });


// At a scale that is no whole number the picture blends the pixels a split
// pixel falls between: the parts sent must hold every terminal pixel whose
// colour a changed pixel moves, as the picture is scaled.
struct EnlargedCase {
    const char* name;
    scaling::Size size;
};
void PrintTo(const EnlargedCase& c, std::ostream* os) { *os << c.name; }

class ScaledPartsOfABlend : public ::testing::TestWithParam<EnlargedCase> {};

std::vector<std::uint32_t> scaled_words(const vga::IndexedImage& image, scaling::Size size) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    scaling::scale_covering(image, size, {0, 0, size.width_px, size.height_px}, words.data(),
                            static_cast<std::size_t>(size.width_px));
    return words;
}

TEST_P(ScaledPartsOfABlend, HoldEveryPixelTheChangeMoves) {
    const scaling::Size size = GetParam().size;
    const vga::IndexedImage before = test::blank_picture(40, 30);
    const std::vector<std::uint32_t> shown = scaled_words(before, size);
    for (const Rect changed : {Rect{0, 0, 1, 1}, Rect{7, 5, 1, 1}, Rect{13, 11, 2, 1}, Rect{39, 29, 1, 1}}) {
        vga::IndexedImage after = before;
        for (int y = changed.y; y < changed.y + changed.height_px; ++y) {
            for (int x = changed.x; x < changed.x + changed.width_px; ++x) {
                after.pixels[static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)] = 15;
            }
        }
        const std::vector<std::uint32_t> now = scaled_words(after, size);
        const std::vector<Rect> parts = scaled_parts(std::vector<Rect>{changed}, {40, 30}, size, {1, 1}, 1);
        for (int y = 0; y < size.height_px; ++y) {
            for (int x = 0; x < size.width_px; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width_px) +
                                      static_cast<std::size_t>(x);
                if (now[i] == shown[i]) continue;
                const bool held = std::any_of(parts.begin(), parts.end(), [&](const Rect& p) {
                    return x >= p.x && x < p.x + p.width_px && y >= p.y && y < p.y + p.height_px;
                });
                EXPECT_TRUE(held) << "pixel " << x << "," << y << " moved by the change at " << changed.x << ","
                                  << changed.y << " is in no part sent";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPartsOfABlend,
                         ::testing::ValuesIn(std::vector<EnlargedCase>{
                             {"by_1_25", {50, 37}}, {"by_1_65", {66, 49}}, {"by_2_6", {104, 78}}, {"by_3_3", {132, 99}}}),
                         [](const ::testing::TestParamInfo<EnlargedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::terminal
