#include "services/screen.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/vga/colours.h"
#include "pc/vga/font.h"

namespace torveld {

const ScreenModeInfo* find_screen_mode(int mode) {
    switch (mode) {
        case 0: return &text_mode_info;
        case 9: return &mode9_info;
        case 12: return &mode12_info;
        default: return nullptr;
    }
}

Screen::Screen(Failure& failure) : failure_(failure) { reset_to_text_mode(); }


void Screen::touch() { state_.touched = true; }

void Screen::reset_to_text_mode() { enter_mode(text_mode_info); }

namespace {

// Fills v with count copies of value. Storage is taken before anything
// changes: fresh is given room when v has too little, and refill then
// allocates nothing and cannot fail.
template <typename T>
void make_room(const std::vector<T>& v, std::vector<T>& fresh, std::size_t count) {
    if (v.capacity() < count) fresh.reserve(count);
}

template <typename T>
void refill(std::vector<T>& v, std::vector<T>& fresh, std::size_t count, const T& value) noexcept {
    if (v.capacity() < count) v.swap(fresh);
    v.assign(count, value);  // within the capacity: no allocation
}

}  // namespace

void Screen::enter_mode(const ScreenModeInfo& info) {
    // Every allocation comes first: memory that runs out throws before
    // anything has changed, and the screen stays as it was, in the mode it
    // was in and with a buffer that fits that mode. A buffer the new mode does
    // not use keeps its storage, so that the way back to a mode, and the
    // program's end in text mode, need no new memory.
    const bool text = info.mode == text_mode_info.mode;
    const auto cell_count = static_cast<std::size_t>(info.columns) * static_cast<std::size_t>(info.rows);
    const auto pixel_count = static_cast<std::size_t>(info.width_px) * static_cast<std::size_t>(info.height_px);
    platform::Frame& f = state_.contents;
    std::vector<platform::TextCell> cells;
    std::vector<std::uint8_t> pixels;
    std::vector<platform::PrintedGlyph> printed;
    if (text) {
        make_room(f.cells, cells, cell_count);
    } else {
        make_room(f.pixels, pixels, pixel_count);
        make_room(f.printed, printed, cell_count);
    }

    // Nothing below allocates or throws.
    state_.info = info;
    state_.cursor = {};
    state_.attribute = {info.default_foreground, 0};
    f.mode = info.mode;
    f.columns = info.columns;
    f.rows = info.rows;
    f.width_px = info.width_px;
    f.height_px = info.height_px;
    f.cell_height_px = info.cell_height_px;
    if (text) {
        refill(f.cells, cells, cell_count, platform::TextCell{});
        f.pixels.clear();
        f.printed.clear();
    } else {
        f.cells.clear();
        refill(f.pixels, pixels, pixel_count, std::uint8_t{0});
        refill(f.printed, printed, cell_count, platform::PrintedGlyph{});
    }
    f.palette = vga::default_palette(info.mode);
    text_record_.cleared();
    if (!text) {
        state_.drawing_area = {0, 0, info.width_px - 1, info.height_px - 1};
        state_.graphics_cursor = {static_cast<std::int16_t>(info.width_px / 2),
                                  static_cast<std::int16_t>(info.height_px / 2)};
        state_.drawing_colour = 15;
    }
    state_.changed();
}

void Screen::set_screen_mode(int mode, CallSite site) {
    touch();
    const ScreenModeInfo* info = find_screen_mode(mode);
    if (info == nullptr) fail(failure_, error::illegal_function_call, site);
    if (mode == state_.mode()) return;
    enter_mode(*info);
}

void Screen::set_color(std::optional<int> foreground, std::optional<int> background, CallSite site) {
    touch();
    TextAttribute& a = state_.attribute;
    if (!state_.is_graphics()) {
        if (foreground && (*foreground < 0 || *foreground > 31)) fail(failure_, error::illegal_function_call, site);
        if (background && (*background < 0 || *background > 15)) fail(failure_, error::illegal_function_call, site);
        if (foreground) a.foreground = *foreground;
        if (background) a.background = *background;
        return;
    }
    if (foreground && (*foreground < 0 || *foreground > 15)) fail(failure_, error::illegal_function_call, site);
    // Mode 12 takes no second number. Mode 9 accepts one in 0-15 (on the PC it
    // chose the border and background), which changes nothing here.
    if (background && (state_.mode() == 12 || *background < 0 || *background > 15)) fail(failure_, error::illegal_function_call, site);
    if (foreground) a.foreground = *foreground;
}

void Screen::clear_screen(CallSite /*site*/) {
    touch();
    platform::Frame& f = state_.contents;
    if (state_.is_graphics()) {
        std::fill(f.pixels.begin(), f.pixels.end(), std::uint8_t{0});
        std::fill(f.printed.begin(), f.printed.end(), platform::PrintedGlyph{});
    } else {
        clear_text_rows(1, state_.info.rows);
    }
    text_record_.cleared();
    state_.cursor = {};
    state_.changed();
}

void Screen::locate(int row, int column, CallSite site) {
    touch();
    if (row < 1 || row > state_.info.rows || column < 1 || column > state_.info.columns) fail(failure_, error::illegal_function_call, site);
    state_.cursor = {row, column};
}

void Screen::print_text(std::string_view text, bool line_end_after, CallSite /*site*/) {
    touch();
    const int columns = state_.info.columns;
    // A text that does not fit in the rest of the row starts on the next one,
    // unless it already starts at column 1.
    if (state_.cursor.column != 1 && std::cmp_greater(text.size(), columns + 1 - state_.cursor.column)) {
        line_end();
    }
    for (const char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code == 9) {
            // A tab prints at least one blank, then blanks up to the next tab stop.
            do {
                put_character(32);
            } while ((state_.cursor.column - 1) % 8 != 0);
        } else {
            put_character(code);
        }
    }
    if (line_end_after) line_end();
    state_.changed();
}

void Screen::write_console(std::string_view bytes) {
    touch();
    for (const char byte : bytes) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code == 13) {
            state_.cursor.column = 1;
        } else if (code == 10) {
            // A line feed keeps the column; after a carriage return it is 1.
            const int column = state_.cursor.column;
            line_end();
            state_.cursor.column = column;
        } else {
            put_character(code);
        }
    }
    state_.changed();
}

std::string Screen::repeat_char(int count, int code, CallSite site) {
    if (count < 0) fail(failure_, error::illegal_function_call, site);
    return std::string(static_cast<std::size_t>(count), static_cast<char>(static_cast<std::uint8_t>(code)));
}

std::string Screen::char_text(int code, CallSite site) {
    if (code < 0 || code > 255) fail(failure_, error::illegal_function_call, site);
    return std::string(1, static_cast<char>(code));
}

void Screen::put_character(std::uint8_t code) {
    if (state_.cursor.column == state_.info.columns + 1) line_end();
    put_glyph(state_.cursor.row, state_.cursor.column, code);
    ++state_.cursor.column;
}

void Screen::put_glyph(int row, int column, std::uint8_t code) {
    platform::Frame& f = state_.contents;
    const auto cell_index = static_cast<std::size_t>((row - 1) * state_.info.columns + (column - 1));
    text_record_.character_put(row, column);
    if (!state_.is_graphics()) {
        f.cells[cell_index] = {code, static_cast<std::uint8_t>(state_.attribute.foreground),
                               static_cast<std::uint8_t>(state_.attribute.background)};
        return;
    }
    // The glyph takes the foreground colour and the rest of the cell colour 0.
    const int height = state_.info.cell_height_px;
    const auto colour = static_cast<std::uint8_t>(state_.attribute.foreground);
    const std::span<const std::uint8_t> rows = vga::glyph(code, height);
    const int x0 = (column - 1) * cell_width_px;
    const int y0 = (row - 1) * height;
    for (int dy = 0; dy < height; ++dy) {
        std::uint8_t* out = &f.pixels[static_cast<std::size_t>((y0 + dy) * state_.info.width_px + x0)];
        const std::uint8_t bits = rows[static_cast<std::size_t>(dy)];
        for (int dx = 0; dx < cell_width_px; ++dx) out[dx] = (bits & (0x80 >> dx)) != 0 ? colour : 0;
    }
    f.printed[cell_index] = {code, colour};
}

void Screen::line_end() {
    state_.cursor.column = 1;
    const int bottom = state_.scroll_bottom();
    if (state_.cursor.row == state_.info.rows) {
        // Below the scroll region: back into it, and scroll.
        state_.cursor.row = bottom;
        scroll_up();
    } else if (state_.cursor.row == bottom) {
        scroll_up();
    } else {
        ++state_.cursor.row;
    }
}

void Screen::scroll_up() {
    platform::Frame& f = state_.contents;
    const int bottom = state_.scroll_bottom();
    const auto columns = static_cast<std::size_t>(state_.info.columns);
    text_record_.scrolled(bottom);
    if (!state_.is_graphics()) {
        std::copy(f.cells.begin() + static_cast<std::ptrdiff_t>(columns),
                  f.cells.begin() + static_cast<std::ptrdiff_t>(columns * static_cast<std::size_t>(bottom)),
                  f.cells.begin());
        clear_text_rows(bottom, bottom);
        return;
    }
    const auto row_bytes = static_cast<std::size_t>(state_.info.width_px * state_.info.cell_height_px);
    std::memmove(f.pixels.data(), f.pixels.data() + row_bytes, row_bytes * static_cast<std::size_t>(bottom - 1));
    std::fill_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * static_cast<std::size_t>(bottom - 1)),
                row_bytes, std::uint8_t{0});
    std::copy(f.printed.begin() + static_cast<std::ptrdiff_t>(columns),
              f.printed.begin() + static_cast<std::ptrdiff_t>(columns * static_cast<std::size_t>(bottom)),
              f.printed.begin());
    std::fill_n(f.printed.begin() + static_cast<std::ptrdiff_t>(columns * static_cast<std::size_t>(bottom - 1)),
                columns, platform::PrintedGlyph{});
}

void Screen::clear_text_rows(int first_row, int last_row) {
    platform::Frame& f = state_.contents;
    const platform::TextCell blank{32, static_cast<std::uint8_t>(state_.attribute.foreground),
                                   static_cast<std::uint8_t>(state_.attribute.background)};
    const auto columns = static_cast<std::size_t>(state_.info.columns);
    std::fill(f.cells.begin() + static_cast<std::ptrdiff_t>(columns * static_cast<std::size_t>(first_row - 1)),
              f.cells.begin() + static_cast<std::ptrdiff_t>(columns * static_cast<std::size_t>(last_row)), blank);
}

}  // namespace torveld
