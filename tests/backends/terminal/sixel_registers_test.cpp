// Colours fitted to sixel registers: every colour its own where they fit,
// else the frame's colours and the most common others, with the differences
// diffused so that thin lines of blends still show.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/sixel_registers.h"

namespace torveld::platform::terminal {
namespace {

std::uint32_t word(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

TEST(ToRegisters, ColoursThatFitHaveARegisterEachAndStayAsTheyAre) {
    const std::vector<std::uint32_t> colours{0x102030, 0xffffff, 0x102030, 0x000001, 0xffffff, 0x102030};
    const RegisterPicture fitted = to_registers(colours, 3, {}, 3);
    EXPECT_EQ(fitted.registers, (std::vector<Rgb>{{0, 0, 1}, {16, 32, 48}, {255, 255, 255}}));
    EXPECT_EQ(fitted.pixels, (std::vector<std::uint8_t>{1, 2, 1, 0, 2, 1}));
}

TEST(ToRegisters, MoreColoursThanRegistersKeepTheFramesColoursThenTheMostCommon) {
    const std::array<Rgb, 16> palette = vga::default_palette(12);
    std::vector<std::uint32_t> colours(64 * 8, word(palette[1]));
    // A common blend in the first row, twenty rare ones in the last.
    std::fill(colours.begin(), colours.begin() + 60, 0x405060u);
    for (std::uint32_t i = 0; i < 20; ++i) colours[64 * 7 + i] = 0x0a0b0cu + i;
    const RegisterPicture fitted = to_registers(colours, 64, palette, 17);
    ASSERT_EQ(fitted.registers.size(), 17u);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), fitted.registers.begin()));
    EXPECT_EQ(fitted.registers[16], (Rgb{0x40, 0x50, 0x60}));
    EXPECT_EQ(fitted.pixels[0], 16);
    // Colours that have a register keep it exactly: no noise in the blue
    // before the rare colours.
    for (std::size_t i = 60; i < 64 * 7; ++i) ASSERT_EQ(fitted.pixels[i], 1) << i;
}

TEST(ToRegisters, ALineOfABlendNoRegisterHoldsStillShows) {
    // Brown at 40 % over red, about the thinnest a line of the screen
    // becomes at 0.94 of its size: nearer to red itself than to any other
    // colour, so without diffusion it would vanish.
    const std::array<Rgb, 16> palette = vga::default_palette(12);
    const Rgb red = palette[4];  // the background
    const Rgb blend{170, 34, 0};
    const int width = 200;
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width * 5), word(red));
    for (int x = 0; x < width; ++x) colours[static_cast<std::size_t>(2 * width + x)] = word(blend);
    // Many other colours, so that the blend gets no register of its own.
    for (int i = 0; i < 40; ++i) colours[static_cast<std::size_t>(i)] = 0x010101u * static_cast<std::uint32_t>(i + 1);
    const RegisterPicture fitted = to_registers(colours, width, palette, 16);
    ASSERT_EQ(fitted.registers.size(), 16u);
    int shown = 0;
    for (int x = 0; x < width; ++x) shown += fitted.registers[fitted.pixels[static_cast<std::size_t>(2 * width + x)]] != red;
    EXPECT_GT(shown, width / 4) << "of " << width << " pixels of the line";
    for (int x = 0; x < width; ++x) EXPECT_LT(fitted.pixels[static_cast<std::size_t>(2 * width + x)], 16);
}

TEST(ToRegisters, TheCountOfRegistersIsBetweenOneAnd256) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 1000; ++i) colours.push_back(i * 7919u & 0xffffffu);
    EXPECT_EQ(to_registers(colours, 100, {}, 0).registers.size(), 1u);
    EXPECT_EQ(to_registers(colours, 100, {}, 300).registers.size(), 256u);
    EXPECT_TRUE(to_registers({}, 10, {}, 16).pixels.empty());
}

}  // namespace
}  // namespace torveld::platform::terminal
