// The picture scaled by area averages: what each window pixel takes from the
// picture, that no picture row or column is lost when it shrinks, and that a
// picture that does not shrink keeps the exact pixels of nearest sampling.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nearest_reference.h"
#include "scaling/area_average_scale.h"
#include "scaling/nearest_scale.h"
#include "pc/vga/colours.h"
#include "test_pictures.h"

namespace torveld::scaling {
namespace {

using test::blank_picture;

struct TapsCase {
    std::string name;
    int source_px;
    int destination_px;
    std::vector<std::vector<std::pair<int, std::uint32_t>>> taps;  // per window pixel: (picture pixel, weight)
    std::uint32_t total;
};

TEST(AreaTaps, EachWindowPixelTakesThePicturePixelsUnderIt) {
    const std::vector<TapsCase> cases = {
        {"halved", 4, 2, {{{0, 2}, {1, 2}}, {{2, 2}, {3, 2}}}, 4},
        {"two thirds: the middle pixel split", 3, 2, {{{0, 2}, {1, 1}}, {{1, 1}, {2, 2}}}, 3},
        {"into one", 3, 1, {{{0, 1}, {1, 1}, {2, 1}}}, 3},
        {"same size: nearest", 3, 3, {{{0, 1}}, {{1, 1}}, {{2, 1}}}, 1},
        {"doubled: nearest", 2, 4, {{{0, 1}}, {{0, 1}}, {{1, 1}}, {{1, 1}}}, 1},
        {"no window", 3, 0, {}, 3},
    };
    for (const TapsCase& c : cases) {
        const AxisTaps taps = area_taps(c.source_px, c.destination_px);
        ASSERT_EQ(taps.first.size(), c.taps.size() + 1) << c.name;
        EXPECT_EQ(taps.total, c.total) << c.name;
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            std::vector<std::pair<int, std::uint32_t>> got;
            for (std::size_t t = taps.first[i]; t < taps.first[i + 1]; ++t) got.emplace_back(taps.source[t], taps.weight[t]);
            EXPECT_EQ(got, c.taps[i]) << c.name << ", window pixel " << i;
        }
    }
}

TEST(AreaTaps, WhenThePictureShrinksEveryPicturePixelCountsAndTheWeightsSumToTheTotal) {
    // The sizes the terminal meets: the map and the text screen a little
    // smaller than native, and much smaller.
    for (const auto& [source, destination] :
         std::vector<std::pair<int, int>>{{480, 450}, {640, 600}, {400, 373}, {720, 97}, {350, 349}, {7, 3}}) {
        const AxisTaps taps = area_taps(source, destination);
        std::vector<std::uint32_t> counted(static_cast<std::size_t>(source), 0);
        for (int i = 0; i < destination; ++i) {
            std::uint32_t sum = 0;
            for (std::size_t t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1];
                 ++t) {
                sum += taps.weight[t];
                counted[static_cast<std::size_t>(taps.source[t])] += taps.weight[t];
            }
            EXPECT_EQ(sum, taps.total) << source << " -> " << destination << ", window pixel " << i;
        }
        // Each picture pixel counts in full: its weights add up to the window's size.
        for (int j = 0; j < source; ++j) {
            EXPECT_EQ(counted[static_cast<std::size_t>(j)], static_cast<std::uint32_t>(destination))
                << source << " -> " << destination << ", picture pixel " << j;
        }
    }
}

std::vector<std::uint32_t> scaled(const vga::IndexedImage& image, Size size) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    scale_area_average(image, size, words.data(), static_cast<std::size_t>(size.width_px));
    return words;
}

TEST(ScaleAreaAverage, AveragesTheColoursUnderEachWindowPixel) {
    // White and black halves of a 2 x 2 picture into one pixel: 255 * 2 / 4,
    // rounded. Light red (255, 85, 85) beside blue (0, 0, 170) across.
    vga::IndexedImage image = blank_picture(2, 2);
    image.pixels = {15, 15, 0, 0};
    EXPECT_EQ(scaled(image, {1, 1}), (std::vector<std::uint32_t>{0x808080}));
    image.pixels = {12, 1, 12, 1};
    EXPECT_EQ(scaled(image, {1, 2}), (std::vector<std::uint32_t>{0x802b80, 0x802b80}));
}

TEST(ScaleAreaAverage, APictureThatDoesNotShrinkKeepsTheExactPixelsOfNearestSampling) {
    vga::IndexedImage image = blank_picture(64, 35);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 64) % 16);
    for (const Size size : {Size{64, 35}, Size{128, 70}, Size{85, 64}, Size{64, 48}, Size{200, 150}}) {
        ASSERT_TRUE(keeps_exact_pixels({64, 35}, size));
        std::vector<std::uint32_t> nearest(static_cast<std::size_t>(size.width_px * size.height_px));
        test::scale_nearest(image, size, nearest.data(), static_cast<std::size_t>(size.width_px));
        EXPECT_EQ(scaled(image, size), nearest) << size.width_px << " x " << size.height_px;
    }
    EXPECT_FALSE(keeps_exact_pixels({64, 35}, {63, 48}));
    EXPECT_FALSE(keeps_exact_pixels({64, 35}, {640, 34}));
}

TEST(ScaleAreaAverage, APartIsThatPartOfTheWholePicture) {
    vga::IndexedImage image = blank_picture(640, 480);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>((i / 3 + i / 1700) % 16);
    const Size size{600, 450};
    const std::vector<std::uint32_t> whole = scaled(image, size);
    const Rect part{131, 77, 45, 30};
    const std::size_t pitch = 50;
    std::vector<std::uint32_t> words(pitch * 30, 0xdeadbeef);
    scale_area_average(image, size, part, words.data(), pitch);
    for (int y = 0; y < part.height_px; ++y) {
        for (int x = 0; x < part.width_px; ++x) {
            ASSERT_EQ(words[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)],
                      whole[static_cast<std::size_t>(part.y + y) * 600 + static_cast<std::size_t>(part.x + x)])
                << x << ", " << y;
        }
        // The words beyond the part's width are left alone.
        EXPECT_EQ(words[static_cast<std::size_t>(y) * pitch + 45], 0xdeadbeefu);
    }
}

// The window rows (or columns) that show anything but black when the picture
// holds one white line of one pixel at `line`: scaled to 0.9375 of its size,
// as the map is in a terminal of 100 x 37 cells of 6 x 13 pixels.
std::vector<int> rows_showing_a_line(int line, bool across) {
    vga::IndexedImage image = blank_picture(640, 480);
    for (int i = 0; i < (across ? 640 : 480); ++i) {
        const int x = across ? i : line;
        const int y = across ? line : i;
        image.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] = 15;
    }
    const Size size{600, 450};
    // Only the window pixels near the line are worked out.
    const int near = across ? line * 450 / 480 : line * 600 / 640;
    const int from = std::max(near - 2, 0);
    const int to = std::min(near + 3, across ? 450 : 600);
    const Rect part = across ? Rect{0, from, 600, to - from} : Rect{from, 0, to - from, 450};
    std::vector<std::uint32_t> words(static_cast<std::size_t>(part.width_px) * static_cast<std::size_t>(part.height_px));
    scale_area_average(image, size, part, words.data(), static_cast<std::size_t>(part.width_px));
    std::vector<int> showing;
    for (int k = 0; k < (across ? part.height_px : part.width_px); ++k) {
        bool everywhere = true;  // the whole line shows, not a piece of it
        for (int i = 0; i < (across ? part.width_px : part.height_px); ++i) {
            const int x = across ? i : k;
            const int y = across ? k : i;
            everywhere = everywhere && words[static_cast<std::size_t>(y * part.width_px + x)] != 0;
        }
        if (everywhere) showing.push_back((across ? part.y : part.x) + k);
    }
    return showing;
}

TEST(ScaleAreaAverage, BelowOneNoPictureRowOrColumnIsLost) {
    for (int row = 0; row < 480; ++row) {
        EXPECT_FALSE(rows_showing_a_line(row, true).empty()) << "picture row " << row << " is lost";
    }
    for (int column = 0; column < 640; ++column) {
        EXPECT_FALSE(rows_showing_a_line(column, false).empty()) << "picture column " << column << " is lost";
    }
    // Nearest sampling drops 30 of the 480 rows at this size.
    const std::vector<int> sources = nearest_sources(480, 450);
    std::vector<bool> shown(480, false);
    for (const int s : sources) shown[static_cast<std::size_t>(s)] = true;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 30);
}

}  // namespace
}  // namespace torveld::scaling
