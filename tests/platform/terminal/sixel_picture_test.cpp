// The picture as sixels: the colour registers, every pixel, and parts drawn
// over the picture shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "platform/terminal/sixel_picture.h"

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
