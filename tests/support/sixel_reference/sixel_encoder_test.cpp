// One sixel picture through libsixel: read back by libsixel's own decoder,
// refused when it is not whole, and never a crash when memory runs out inside
// libsixel, whichever of its allocations fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "sixel_reference/sixel_encoder.h"
#include "sixel_decode.h"

namespace torveld::platform::terminal {
namespace {

// A picture of 37 x 23 register numbers of the sixteen colours: odd sizes,
// so that the last band of sixels is cut short.
struct Fixture {
    std::vector<std::uint8_t> pixels;
    std::array<Rgb, 16> registers = vga::default_palette(12);
    [[nodiscard]] SixelImage image() const { return {37, 23, pixels, registers}; }
    Fixture() {
        for (int i = 0; i < 37 * 23; ++i) pixels.push_back(static_cast<std::uint8_t>((i * 5 + i / 37) % 16));
    }
};

// A sixel channel in percent, read back to the 0-255 scale: within 2 of it.
bool close_to(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST(AppendSixels, ThePictureReadsBackPixelForPixel) {
    const Fixture f;
    std::string out = "before";
    append_sixels(out, f.image());
    ASSERT_TRUE(out.starts_with("before\x1bPq\"1;1;37;23")) << out.substr(0, 20);
    EXPECT_TRUE(out.ends_with("\x1b\\"));
    const vga::RgbImage back = test::decode_sixels(out.substr(6));
    ASSERT_EQ(back.width_px, 37);
    ASSERT_EQ(back.height_px, 23);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        ASSERT_TRUE(close_to(back.pixels[i], f.registers[f.pixels[i]])) << "pixel " << i;
    }
}

TEST(AppendSixels, APictureLessThanSixRowsHighIsDrawnAtItsPlace) {
    // libsixel moves such a picture down a band before drawing it.
    const std::array<Rgb, 16> registers = vga::default_palette(12);
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{5, 1}, {9, 5}, {3, 6}, {4, 7}}) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<std::uint8_t>(1 + i % 15));
        std::string out;
        append_sixels(out, {width, height, pixels, registers});
        const vga::RgbImage back = test::decode_sixels(out);
        ASSERT_EQ(back.height_px, height) << width << " x " << height;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_TRUE(close_to(back.pixels[i], registers[pixels[i]])) << width << " x " << height << ", pixel " << i;
        }
    }
}

TEST(AppendSixels, APictureThatIsNotWholeIsRefused) {
    const Fixture f;
    std::vector<std::uint8_t> beyond = f.pixels;
    beyond[100] = 16;
    const std::vector<Rgb> none;
    for (const SixelImage& image : {SixelImage{37, 22, f.pixels, f.registers}, SixelImage{37, 23, beyond, f.registers},
                                    SixelImage{37, 23, f.pixels, none}, SixelImage{0, 0, {}, f.registers}}) {
        std::string out = "kept";
        EXPECT_THROW(append_sixels(out, image), PictureError);
        EXPECT_EQ(out, "kept");
    }
}

// An allocation function that counts its calls and fails the one numbered
// `failing` (from 1; 0: none).
std::size_t calls = 0;
std::size_t failing = 0;
void* counted_malloc(std::size_t size) {
    ++calls;
    return calls == failing ? nullptr : std::malloc(size);
}

TEST(AppendSixels, AnyAllocationOfLibsixelThatFailsIsPictureErrorAndNothingIsWritten) {
    const Fixture f;
    calls = 0;
    failing = 0;
    std::string whole;
    append_sixels(whole, f.image(), counted_malloc);
    const std::size_t total = calls;
    ASSERT_GT(total, 3u);
    for (failing = 1; failing <= total; ++failing) {
        calls = 0;
        std::string out = "kept";
        try {
            append_sixels(out, f.image(), counted_malloc);
            ADD_FAILURE() << "allocation " << failing << " failed and the picture was still encoded";
        } catch (const PictureError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot encode the picture as sixels: out of memory") << failing;
        }
        EXPECT_EQ(out, "kept") << failing;
    }
    // And once memory is there again, the same picture as before.
    failing = 0;
    std::string again;
    append_sixels(again, f.image(), counted_malloc);
    EXPECT_EQ(again, whole);
}

}  // namespace
}  // namespace torveld::platform::terminal
