// The screen turned into pixels: text cells of 9 x 16 pixels, blinking, the
// ninth column, the graphics modes' own pixels, and a picture a row at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/vga/colours.h"
#include "pc/vga/font.h"
#include "pc/vga/rasterise.h"

namespace torveld::vga {

using platform::Frame;
using platform::Rgb;
using platform::TextCell;
namespace {

Frame text_frame() {
    Frame f;
    f.mode = 0;
    f.columns = 80;
    f.rows = 25;
    f.cells.assign(80 * 25, TextCell{32, 7, 0});
    f.palette = default_palette(0);
    return f;
}

void put(Frame& f, int row, int column, TextCell cell) {
    f.cells[static_cast<std::size_t>((row - 1) * f.columns + (column - 1))] = cell;
}

std::uint8_t at(const IndexedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.width_px + x)];
}

// Checks the 9 x 16 pixels of a text cell: the glyph in `fg` on `bg`, the
// ninth column as given (the eighth column's colour when `ninth_repeats`).
void expect_cell(const IndexedImage& image, int row, int column, std::uint8_t code, std::uint8_t fg,
                 std::uint8_t bg, bool ninth_repeats) {
    const std::span<const std::uint8_t> rows = glyph(code, 16);
    const int x0 = (column - 1) * 9;
    const int y0 = (row - 1) * 16;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool on = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            ASSERT_EQ(at(image, x0 + x, y0 + y), on ? fg : bg) << "code " << int{code} << " x " << x << " y " << y;
        }
        const bool eighth_on = (rows[static_cast<std::size_t>(y)] & 1) != 0;
        ASSERT_EQ(at(image, x0 + 8, y0 + y), ninth_repeats && eighth_on ? fg : bg)
            << "code " << int{code} << " ninth column, y " << y;
    }
}

TEST(RasteriseText, GivesNineDotCellsAtNativeSize) {
    Frame f = text_frame();
    put(f, 1, 1, {'A', 14, 1});
    put(f, 25, 80, {0xB1, 11, 1});
    const IndexedImage image = render_frame(f);
    EXPECT_EQ(image.width_px, 720);
    EXPECT_EQ(image.height_px, 400);
    EXPECT_EQ(image.palette, f.palette);
    expect_cell(image, 1, 1, 'A', 14, 1, false);
    expect_cell(image, 25, 80, 0xB1, 11, 1, false);
    // The blank cell next to it shows only its background.
    expect_cell(image, 1, 2, ' ', 7, 0, false);
}

TEST(RasteriseText, NinthColumnRepeatsOnlyForLineGraphics) {
    Frame f = text_frame();
    // The line-drawing range 0xC0 to 0xDF, its two ends and the codes beside it.
    const std::uint8_t codes[] = {0xBF, 0xC0, 0xC4, 0xCD, 0xDB, 0xDF, 0xE0};
    int column = 1;
    for (const std::uint8_t code : codes) put(f, 2, column++, {code, 15, 4});
    const IndexedImage image = render_frame(f);
    column = 1;
    for (const std::uint8_t code : codes) {
        expect_cell(image, 2, column++, code, 15, 4, code >= 0xC0 && code <= 0xDF);
    }
    // The full block fills its whole 9-pixel cell.
    for (int y = 16; y < 32; ++y) EXPECT_EQ(at(image, 4 * 9 + 8, y), 15);
}

TEST(RasteriseText, AttributesShowForegroundModSixteenOnBackgroundModEight) {
    Frame f = text_frame();
    put(f, 3, 1, {'B', 31, 1});   // blinking white on blue
    put(f, 3, 2, {'C', 14, 12});  // yellow on red: background 12 shows as 4
    put(f, 3, 3, {0xC4, 20, 9});  // blinking red line on blue
    const IndexedImage visible = render_frame(f, true);
    expect_cell(visible, 3, 1, 'B', 15, 1, false);
    expect_cell(visible, 3, 2, 'C', 14, 4, false);
    expect_cell(visible, 3, 3, 0xC4, 4, 1, true);

    // In the hidden phase the blinking cells keep only their background.
    const IndexedImage hidden = render_frame(f, false);
    expect_cell(hidden, 3, 1, ' ', 15, 1, false);
    expect_cell(hidden, 3, 2, 'C', 14, 4, false);
    expect_cell(hidden, 3, 3, ' ', 4, 1, false);
}

TEST(RasteriseGraphics, CopiesThePixelsOfBothModes) {
    for (const auto& [mode, height] : {std::pair{12, 480}, std::pair{9, 350}}) {
        Frame f;
        f.mode = mode;
        f.width_px = 640;
        f.height_px = height;
        f.pixels.assign(static_cast<std::size_t>(640 * height), 0);
        f.pixels[0] = 15;
        f.pixels[static_cast<std::size_t>(640 * height - 1)] = 9;
        f.pixels[640 + 3] = 6;
        f.palette = default_palette(mode);
        const IndexedImage image = render_frame(f);
        EXPECT_EQ(image.width_px, 640);
        EXPECT_EQ(image.height_px, height);
        EXPECT_EQ(image.pixels, f.pixels);
        EXPECT_EQ(image.palette, f.palette);
    }
}

TEST(Rasterise, RejectsAFrameWhoseContentsDoNotFillIt) {
    Frame text = text_frame();
    text.cells.pop_back();
    EXPECT_THROW(render_frame(text), std::invalid_argument);
    EXPECT_THROW(picture_size(text), std::invalid_argument);
    Frame graphics;
    graphics.mode = 12;
    graphics.width_px = 640;
    graphics.height_px = 480;
    graphics.pixels.assign(640 * 479, 0);
    EXPECT_THROW(render_frame(graphics), std::invalid_argument);
    EXPECT_THROW(picture_size(graphics), std::invalid_argument);
}

TEST(Rasterise, ARowAtATimeIsThePictureRowByRow) {
    // Text with a blinking character, a line-drawing one and colours beyond
    // the sixteen; graphics with bits above the four planes'.
    Frame text = text_frame();
    put(text, 1, 1, TextCell{'A', 15 + 16, 1});
    put(text, 13, 40, TextCell{0xC4, 14, 12});
    put(text, 25, 80, TextCell{0xDB, 31, 7});
    Frame graphics;
    graphics.mode = 12;
    graphics.width_px = 640;
    graphics.height_px = 480;
    graphics.pixels.assign(640 * 480, 3);
    graphics.pixels[1234] = 0xF7;
    graphics.palette = default_palette(12);
    for (const Frame* frame : {&text, &graphics}) {
        for (const bool visible : {true, false}) {
            const IndexedImage whole = render_frame(*frame, visible);
            EXPECT_EQ(picture_size(*frame), (Size{whole.width_px, whole.height_px}));
            std::vector<std::uint8_t> row(static_cast<std::size_t>(whole.width_px));
            for (int y = 0; y < whole.height_px; ++y) {
                render_row(*frame, y, visible, row);
                ASSERT_TRUE(std::equal(row.begin(), row.end(),
                                       whole.pixels.begin() + static_cast<std::ptrdiff_t>(y) * whole.width_px))
                    << "mode " << frame->mode << " row " << y << (visible ? " visible" : " hidden");
            }
        }
    }
}

}  // namespace
}  // namespace torveld::vga
