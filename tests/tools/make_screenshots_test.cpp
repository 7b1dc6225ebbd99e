// The screenshot files the build draws: memory image files of one block each
// that fills the space above the screenshot page's box, pictures in many
// colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "built_screenshots.h"
#include "services/image_block.h"

namespace torveld {
namespace {

using test::built_screenshot;
using test::built_screenshot_dir;

TEST(ScreenshotFiles, HoldBlocksThatFillTheSpaceAboveTheBox) {
    struct Expected {
        const char* name;
        int height_px;
    };
    for (const Expected e : {Expected{"fmkit.sc1", 90}, Expected{"fmkit.sc2", 89}}) {
        const std::vector<std::uint8_t> file = test::file_bytes(built_screenshot_dir / e.name);
        ASSERT_GE(file.size(), memory_image_header_bytes) << e.name;
        const MemoryImageHeader header = read_memory_image_header(file);
        EXPECT_EQ(header.signature, memory_image_signature);
        EXPECT_EQ(header.length, image_block_bytes(639, static_cast<std::size_t>(e.height_px))) << e.name;
        EXPECT_EQ(file.size(), memory_image_header_bytes + header.length) << e.name;
        const BlockPixels block = built_screenshot(e.name);
        EXPECT_EQ(block.width_px, 639) << e.name;
        EXPECT_EQ(block.height_px, e.height_px) << e.name;
    }
}

// Needs the drawing primitives and the glyphs: the pictures are drawn with them.
TEST(ScreenshotFiles, ArePicturesInManyColoursNotBlankScreens) {
    for (const char* name : {"fmkit.sc1", "fmkit.sc2"}) {
        const BlockPixels block = built_screenshot(name);
        std::array<std::size_t, 16> counts{};
        for (const std::uint8_t p : block.pixels) ++counts[p];
        const auto colours_used = std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n > 0; });
        EXPECT_GE(colours_used, 12) << name;
        // Most of the picture is drawn on, not left black.
        EXPECT_LT(counts[0], block.pixels.size() / 3) << name;
    }
}

}  // namespace
}  // namespace torveld
