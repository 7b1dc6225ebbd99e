// The one display state that every screen, text and drawing operation shares.
// It lives for the whole run inside the Screen service; the other services get
// at it through Screen::state().
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace torveld {

// The three screen modes and what they offer.
struct ScreenModeInfo {
    int mode;
    int columns;         // W
    int rows;            // R
    int width_px;        // 0 for text mode
    int height_px;       // 0 for text mode
    int cell_height_px;  // glyph rows per text row
    int default_foreground;
};

inline constexpr ScreenModeInfo text_mode_info{0, 80, 25, 0, 0, 16, 7};
inline constexpr ScreenModeInfo mode9_info{9, 80, 25, 640, 350, 14, 15};
inline constexpr ScreenModeInfo mode12_info{12, 80, 30, 640, 480, 16, 15};

// The mode's description, or nullptr for a mode the display cannot show.
const ScreenModeInfo* find_screen_mode(int mode);

inline constexpr int cell_width_px = 8;

// Row and column (both from 1) of the next character. Column W + 1 means the
// row is full and the next character wraps.
struct TextCursor {
    int row = 1;
    int column = 1;
};

// The colours of printed text. In text mode foreground 0-31 (16 and up blink)
// on background 0-15; in the graphics modes only the foreground counts, and it
// is also the default drawing colour.
struct TextAttribute {
    int foreground = 7;
    int background = 0;
};

// A point in whole pixels; may lie off the screen.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// The last point a drawing operation referenced.
using GraphicsCursor = Point;

// The rectangle of pixels that drawing may change, edges included.
struct DrawingArea {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    [[nodiscard]] bool contains(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct ScreenState {
    ScreenModeInfo info = text_mode_info;
    TextCursor cursor;
    TextAttribute attribute;

    // The drawing state of the graphics modes.
    DrawingArea drawing_area;
    GraphicsCursor graphics_cursor;
    int drawing_colour = 15;  // the colour the last drawing operation drew with

    // Set by the first screen operation of the run.
    bool touched = false;

    platform::Frame contents;

    [[nodiscard]] int mode() const { return info.mode; }
    [[nodiscard]] bool is_graphics() const { return info.mode != 0; }
    // The scroll region is rows 1 to R - 1; row R lies below it.
    [[nodiscard]] int scroll_bottom() const { return info.rows - 1; }

    // Sets one pixel; the caller has checked that (x, y) is on the screen.
    void put_pixel(int x, int y, std::uint8_t colour) {
        contents.pixels[static_cast<std::size_t>(y * info.width_px + x)] = colour;
    }
    [[nodiscard]] std::uint8_t pixel(int x, int y) const {
        return contents.pixels[static_cast<std::size_t>(y * info.width_px + x)];
    }
    // Marks the contents as changed, once per operation.
    void changed() { ++contents.generation; }
};

}  // namespace torveld
