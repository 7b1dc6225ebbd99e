// The screen contents as the display back ends see them: the stand-in for the
// PC's video memory and its colour registers. The services write a Frame; the
// back ends only read it. Plain data, no system headers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace torveld::platform {

// One colour on the 0-255 scale of each channel.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One character cell of text mode: the code page 437 code and the attribute
// it was written with. Foreground 0-31 (16 and up blink), background 0-15;
// the cell shows colour (foreground mod 16) on (background mod 8).
struct TextCell {
    std::uint8_t code = 32;
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// In the graphics modes, the character last printed into a text cell and its
// colour. A back end that shows text as characters (the terminal) checks that
// the cell's pixels still hold exactly that glyph before it trusts this.
struct PrintedGlyph {
    static constexpr std::int16_t none = -1;
    std::int16_t code = none;
    std::uint8_t colour = 0;
    friend bool operator==(const PrintedGlyph&, const PrintedGlyph&) = default;
};

inline constexpr int text_mode = 0;

struct Frame {
    int mode = text_mode;  // 0, 9 or 12
    int columns = 80;      // text columns
    int rows = 25;         // text rows
    int width_px = 0;      // pixels per row in the graphics modes, 0 in text mode
    int height_px = 0;     // pixel rows in the graphics modes, 0 in text mode
    int cell_height_px = 16;

    std::vector<TextCell> cells;        // text mode: columns * rows, row by row
    std::vector<std::uint8_t> pixels;   // graphics modes: width_px * height_px colour numbers 0-15
    std::vector<PrintedGlyph> printed;  // graphics modes: columns * rows

    std::array<Rgb, 16> palette{};  // what each colour number shows as

    // Bumped by every operation that changes anything above, so a back end
    // can tell a changed screen from the one it showed last.
    std::uint64_t generation = 0;

    [[nodiscard]] bool is_text() const { return mode == text_mode; }
    [[nodiscard]] const TextCell& cell(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }
    [[nodiscard]] std::uint8_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width_px + x)];
    }
};

}  // namespace torveld::platform
