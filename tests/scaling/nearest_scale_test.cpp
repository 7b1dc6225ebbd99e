// The picture scaled by nearest sampling: which picture pixel each window
// pixel takes, and exact words on tiny pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nearest_reference.h"
#include "scaling/nearest_scale.h"

namespace torveld::scaling {
namespace {

struct SourcesCase {
    std::string name;
    int source_px;
    int destination_px;
    std::vector<int> expected;
};

TEST(NearestSources, EachWindowPixelTakesThePicturePixelUnderItsCentre) {
    const std::vector<SourcesCase> cases = {
        {"same size", 4, 4, {0, 1, 2, 3}},
        {"doubled", 3, 6, {0, 0, 1, 1, 2, 2}},
        {"tripled", 2, 6, {0, 0, 0, 1, 1, 1}},
        {"halved: the second of each pair", 4, 2, {1, 3}},
        // A centre on the boundary between two pixels is in the second.
        {"one and a half", 2, 3, {0, 1, 1}},
        {"two and a half", 2, 5, {0, 0, 1, 1, 1}},
        {"one pixel spread", 1, 3, {0, 0, 0}},
        {"no picture", 0, 2, {0, 0}},
        {"no window", 3, 0, {}},
    };
    for (const SourcesCase& c : cases) {
        EXPECT_EQ(nearest_sources(c.source_px, c.destination_px), c.expected) << c.name;
    }
}

TEST(NearestSources, AFractionalWidthShowsEveryColumnOnceOrTwiceInOrder) {
    // Text mode 4:3 at two window rows per text row: 720 columns over 1067.
    const std::vector<int> sources = nearest_sources(720, 1067);
    std::vector<int> shown(720, 0);
    for (std::size_t x = 0; x < sources.size(); ++x) {
        ASSERT_GE(sources[x], 0);
        ASSERT_LT(sources[x], 720);
        if (x > 0) {
            ASSERT_LE(sources[x] - sources[x - 1], 1) << x;
        }
        ++shown[static_cast<std::size_t>(sources[x])];
    }
    for (int column = 0; column < 720; ++column) {
        EXPECT_GE(shown[static_cast<std::size_t>(column)], 1) << column;
        EXPECT_LE(shown[static_cast<std::size_t>(column)], 2) << column;
    }
}

vga::IndexedImage tiny_picture() {
    vga::IndexedImage image;
    image.width_px = 2;
    image.height_px = 2;
    image.pixels = {1, 2, 3, 0x14};  // the last has bits above the colour number
    image.palette[1] = {0xAA, 0, 0};
    image.palette[2] = {0, 0xAA, 0};
    image.palette[3] = {0, 0, 0xAA};
    image.palette[4] = {0x55, 0x55, 0x55};
    return image;
}

TEST(ScaleNearest, DoubledIntoAWiderPitchLeavesThePaddingAlone) {
    constexpr std::uint32_t pad = 0xDEADBEEF;
    std::vector<std::uint32_t> pixels(4 * 5, pad);
    test::scale_nearest(tiny_picture(), {4, 4}, pixels.data(), 5);
    const std::uint32_t r = 0xAA0000, g = 0x00AA00, b = 0x0000AA, grey = 0x555555;
    const std::vector<std::uint32_t> expected = {
        r, r, g,    g,    pad,  //
        r, r, g,    g,    pad,  //
        b, b, grey, grey, pad,  //
        b, b, grey, grey, pad,  //
    };
    EXPECT_EQ(pixels, expected);
}

TEST(ScaleNearest, NothingIsWrittenForAnEmptyPlace) {
    std::vector<std::uint32_t> pixels(4, 7);
    test::scale_nearest(tiny_picture(), {0, 2}, pixels.data(), 2);
    test::scale_nearest(tiny_picture(), {2, 0}, pixels.data(), 2);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 7));
}

}  // namespace
}  // namespace torveld::scaling
