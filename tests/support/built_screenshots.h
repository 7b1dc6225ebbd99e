// The two screenshot files the build draws, read as the show reads them, and
// a check that a screen shows one of their blocks. The test's build gives
// their folder as TORVELD_SCREENSHOT_DIR.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "services/image_block.h"

namespace torveld::test {

inline const std::filesystem::path built_screenshot_dir = TORVELD_SCREENSHOT_DIR;

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The block of one of the built screenshot files; an empty block, with a
// failure of the test, when the file holds none.
inline BlockPixels built_screenshot(const std::string& name) {
    const std::vector<std::uint8_t> file = file_bytes(built_screenshot_dir / name);
    EXPECT_GE(file.size(), memory_image_header_bytes) << name;
    std::optional<BlockPixels> block =
        decode_image_block(std::span(file).subspan(std::min(file.size(), memory_image_header_bytes)));
    EXPECT_TRUE(block.has_value()) << name;
    return block.value_or(BlockPixels{});
}

// Whether the frame shows the block with its upper-left pixel at (x, y),
// through the last visible row (rows below last_y are not compared).
inline ::testing::AssertionResult shows_block(const platform::Frame& frame, const BlockPixels& block, int x, int y,
                                              int last_y) {
    for (int by = 0; by < block.height_px && y + by <= last_y; ++by) {
        for (int bx = 0; bx < block.width_px; ++bx) {
            if (frame.pixel(x + bx, y + by) != block.at(bx, by)) {
                return ::testing::AssertionFailure() << "pixel " << x + bx << ", " << y + by;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace torveld::test
