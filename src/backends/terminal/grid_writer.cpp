#include "backends/terminal/grid_writer.h"

#include <optional>

#include "tty/terminal_codes.h"

namespace torveld::platform::terminal {

namespace codes = tty::codes;

namespace {

}  // namespace

std::string style_sequence(const CellStyle& style, ColourDepth depth) {
    std::string out = "\x1b[0";
    // Blinking cells are blinked by the back end, which draws them as blanks
    // in the hidden phase: the terminal's own blink (SGR 5) is not asked for,
    // since many terminals never blink and some show it as bold or bright.
    if (!style.terminal_default) {
        out += ';';
        append_colour(out, style.foreground, depth, ColourLayer::foreground);
        out += ';';
        append_colour(out, style.background, depth, ColourLayer::background);
    }
    out += 'm';
    return out;
}

std::string GridWriter::update(const CellGrid& grid) {
    std::string body;
    if (!known_ || shown_.columns != grid.columns || shown_.rows != grid.rows || shown_.top != grid.top ||
        shown_.left != grid.left) {
        body += codes::attributes_reset;
        body += codes::erase_screen;
        shown_ = CellGrid(grid.columns, grid.rows);
        shown_.top = grid.top;
        shown_.left = grid.left;
        known_ = true;
    }
    // Where the terminal's cursor stands and which style it writes with are
    // not assumed from one update to the next.
    int cursor_row = -1;
    int cursor_column = -1;
    std::optional<CellStyle> pen;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const TerminalCell& wanted = grid.at(row, column);
            TerminalCell& shown = shown_.at(row, column);
            if (wanted == shown) continue;
            if (row != cursor_row || column != cursor_column) {
                codes::append_cursor_move(body, grid.top + row, grid.left + column);
            }
            if (!pen || *pen != wanted.style) {
                body += style_sequence(wanted.style, depth_);
                pen = wanted.style;
            }
            body += wanted.glyph;
            shown = wanted;
            cursor_row = row;
            cursor_column = column + 1;
        }
    }
    if (body.empty()) return body;
    std::string out;
    out.reserve(body.size() + codes::synchronized_begin.size() + codes::synchronized_end.size());
    out += codes::synchronized_begin;
    out += body;
    out += codes::synchronized_end;
    return out;
}

}  // namespace torveld::platform::terminal
