// The character glyphs built from the console fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "pc/vga/font.h"

namespace torveld::vga {

namespace {

std::vector<std::uint8_t> rows_of(std::uint8_t code, int height) {
    const std::span<const std::uint8_t> g = glyph(code, height);
    return {g.begin(), g.end()};
}

std::vector<std::uint8_t> repeated(std::initializer_list<std::uint8_t> pattern, int height) {
    std::vector<std::uint8_t> rows;
    while (static_cast<int>(rows.size()) < height) {
        for (const std::uint8_t r : pattern) {
            if (static_cast<int>(rows.size()) < height) rows.push_back(r);
        }
    }
    return rows;
}

struct KnownGlyph {
    std::uint8_t code;
    int height;
    std::vector<std::uint8_t> rows;
};

TEST(Glyphs, KnownGlyphsInBothHeights) {
    const std::vector<KnownGlyph> cases{
        {'A', 16, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {'A', 14, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00}},
        // The medium shade: alternate pixels, rows of 0x55 and 0xAA.
        {177, 16, repeated({0x55, 0xAA}, 16)},
        {177, 14, repeated({0x55, 0xAA}, 14)},
        // The square-root sign, the check mark of the notice page.
        {251, 16, {0x00, 0x00, 0x03, 0x03, 0x06, 0x06, 0x06, 0x0C, 0xCC, 0x6C, 0x38, 0x18, 0x00, 0x00, 0x00, 0x00}},
        {251, 14, {0x00, 0x00, 0x01, 0x03, 0x02, 0x06, 0x04, 0x4C, 0x68, 0x38, 0x10, 0x00, 0x00, 0x00}},
        {0xDB, 16, repeated({0xFF}, 16)},
        {0xDB, 14, repeated({0xFF}, 14)},
        // The double horizontal line, which the Uni2 fonts only approximate
        // with a single one.
        {0xCD, 16, {0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {0xCD, 14, {0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}},
        {0xC4, 16, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The dark shade, missing from Uni2-VGA16.
        {0xB2, 16, repeated({0xDD, 0x77}, 16)},
        {' ', 16, repeated({0x00}, 16)},
    };
    for (const KnownGlyph& c : cases) {
        EXPECT_EQ(rows_of(c.code, c.height), c.rows) << "code " << int{c.code} << ", height " << c.height;
    }
}

TEST(Glyphs, EveryCodeHasItsOwnGlyph) {
    // Codes 0, 32 and 255 are blanks; every other code shows a glyph of its
    // own, so none was left to a shared replacement.
    for (const int height : {14, 16}) {
        std::set<std::vector<std::uint8_t>> seen;
        for (int code = 0; code < 256; ++code) {
            const auto rows = rows_of(static_cast<std::uint8_t>(code), height);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(height));
            const bool blank = std::all_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r == 0; });
            if (code == 0 || code == 32 || code == 255) {
                EXPECT_TRUE(blank) << "code " << code << ", height " << height;
                continue;
            }
            EXPECT_FALSE(blank) << "code " << code << ", height " << height;
            EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " repeats a glyph, height " << height;
        }
    }
}

TEST(Glyphs, OtherHeightsAreTakenAsSixteen) {
    EXPECT_EQ(rows_of('A', 8), rows_of('A', 16));
}

}  // namespace
}  // namespace torveld::vga
