// The picture as sixels: the colour registers, every pixel, and parts drawn
// over the picture shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/sixel_picture.h"
#include "sixel_decode.h"

namespace torveld::platform::terminal {
namespace {

TEST(EncodeSixel, SetsTheColourRegistersInPercentAndDrawsEveryPixel) {
    vga::IndexedImage image;
    image.width_px = 16;
    image.height_px = 12;
    image.palette = vga::default_palette(12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) image.pixels.push_back(static_cast<std::uint8_t>(x));
    }
    const std::string bytes = encode_sixel(image, {2, 1, 0, 0, {16, 12}});
    EXPECT_TRUE(bytes.starts_with("\x1b[2;3H\x1bP")) << bytes.substr(0, 20);
    EXPECT_NE(bytes.find("\"1;1;16;12"), std::string::npos);
    // 170 is 67 %, 85 is 33 %.
    for (const std::string colour : {"#7;2;67;67;67", "#6;2;67;33;0", "#15;2;100;100;100", "#1;2;0;0;67"}) {
        EXPECT_NE(bytes.find(colour), std::string::npos) << colour;
    }
    EXPECT_TRUE(bytes.ends_with("\x1b\\"));
}

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

// A picture of one colour with a line of another one pixel wide at `line`,
// a row (across) or a column.
vga::IndexedImage line_picture(int line, bool across, std::uint8_t background, std::uint8_t colour) {
    vga::IndexedImage image;
    image.width_px = 640;
    image.height_px = 480;
    image.palette = vga::default_palette(12);
    image.pixels.assign(640 * 480, background);
    for (int i = 0; i < (across ? 640 : 480); ++i) {
        image.pixels[static_cast<std::size_t>(across ? line * 640 + i : i * 640 + line)] = colour;
    }
    return image;
}

// Whether the line shows in the sixels of the picture at 600 x 450 (0.94 of
// its size, as in a terminal of 100 x 37 cells of 6 x 13 pixels) with
// sixteen registers: in the terminal pixels near it, one row (or column)
// where a quarter of the pixels are not the background.
bool line_shows(int line, bool across, std::uint8_t background, std::uint8_t colour) {
    const ScaledPicture picture(line_picture(line, across, background, colour), {600, 450});
    const int near = across ? line * 450 / 480 : line * 600 / 640;
    const int from = std::clamp(near - 3, 0, (across ? 450 : 600) - 6);
    const scaling::Rect rect = across ? scaling::Rect{0, from, 600, 6} : scaling::Rect{from, 0, 6, 450};
    const std::string bytes = encode_sixel_part(picture, rect, {0, 0, 0, 0, {600, 450}}, {1, 1}, 0);
    const vga::RgbImage back = test::decode_sixels(bytes.substr(bytes.find("\x1bP")));
    // The corner is far from the line: the background as the sixels show it.
    const Rgb seen_background = back.pixels[across ? static_cast<std::size_t>(0) : static_cast<std::size_t>(back.width_px - 1)];
    for (int k = 0; k < 6; ++k) {
        int differ = 0;
        const int length = across ? 600 : 450;
        for (int i = 0; i < length; ++i) {
            const int x = across ? i : k;
            const int y = across ? k : i;
            differ += back.pixels[static_cast<std::size_t>(y * back.width_px + x)] != seen_background;
        }
        if (differ > length / 4) return true;
    }
    return false;
}

TEST(EncodeSixelPart, SmallerThanTheScreenNoRowOrColumnIsLost) {
    // White on blue and brown on red (a blend of which is nearest to red).
    for (const auto& [background, colour] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 15}, {4, 6}}) {
        for (int row = 0; row < 480; ++row) {
            ASSERT_TRUE(line_shows(row, true, background, colour)) << "row " << row << " is lost";
        }
        for (int column = 0; column < 640; ++column) {
            ASSERT_TRUE(line_shows(column, false, background, colour)) << "column " << column << " is lost";
        }
    }
}

TEST(EncodeSixelPart, APartStartsAtItsCellAndIsThatPartOfThePicture) {
    vga::IndexedImage image = line_picture(10, true, 2, 14);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>((i / 7 + i / 6400) % 16);
    // Twice the screen: encoded at its width and widened.
    const ScaledPicture picture(image, {1280, 960});
    const scaling::Rect rect{16, 32, 40, 18};
    const std::string bytes = encode_sixel_part(picture, rect, {5, 1, 0, 0, {1280, 960}}, {8, 16}, 0);
    ASSERT_TRUE(bytes.starts_with("\x1b[4;8H\x1bPq\"1;1;40;18")) << bytes.substr(1, 30);
    const vga::RgbImage back = test::decode_sixels(bytes.substr(bytes.find("\x1bP")));
    const PicturePart part = picture.part(rect);
    ASSERT_EQ(back.pixels.size(), part.indexed.pixels.size());
    for (std::size_t i = 0; i < back.pixels.size(); ++i) {
        const Rgb want = image.palette[part.indexed.pixels[i]];
        ASSERT_LE(std::abs(back.pixels[i].r - want.r) + std::abs(back.pixels[i].g - want.g) +
                      std::abs(back.pixels[i].b - want.b),
                  6)
            << i;
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
