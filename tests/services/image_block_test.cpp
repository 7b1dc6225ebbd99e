// The ImageBlock layout: a picture encoded and decoded again.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "services/image_block.h"

namespace torveld {
namespace {

// A block whose pixel colours vary in both directions.
BlockPixels varied_block(int width, int height) {
    BlockPixels picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x * 5 + y * 11 + 3) % 16));
    }
    return picture;
}

TEST(ImageBlockLayout, EncodeAndDecodeAreInverse) {
    const BlockPixels picture = varied_block(13, 5);
    const std::vector<std::uint8_t> bytes = encode_image_block(picture);
    EXPECT_EQ(bytes.size(), image_block_bytes(13, 5));
    EXPECT_EQ(bytes.size(), 4u + 5 * 4 * 2);
    const std::optional<BlockPixels> back = decode_image_block(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width_px, 13);
    EXPECT_EQ(back->height_px, 5);
    EXPECT_EQ(back->pixels, picture.pixels);
    EXPECT_FALSE(decode_image_block(std::span(bytes).first(bytes.size() - 1)).has_value());
}

}  // namespace
}  // namespace torveld
