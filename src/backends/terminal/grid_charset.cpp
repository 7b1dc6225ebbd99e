/*
 * Fits a composed grid to the characters the terminal's charset can show, and tells from the same
 * charset which block shapes a picture may use. With UTF-8 the grid stays untouched.
 */
#include "backends/terminal/grid_charset.h"

#include <string_view>

#include "pc/charset/cp437.h"

namespace torveld::platform::terminal {

void encode_grid(tty::TerminalCharset& charset, CellGrid& grid) {
    if (charset.is_utf8()) return;
    const std::string_view upper_half_block = charset::cp437_to_utf8(charset::upper_half_block_code);
    for (TerminalCell& cell : grid.cells) {
        if (!charset.has_blocks() && cell.glyph == upper_half_block) {
            cell.glyph = " ";
            // A blank can hold only one colour: the upper half's is kept, the lower half's is
            // lost.
            cell.style.background = cell.style.foreground;
            continue;
        }
        cell.glyph = charset.encode(cell.glyph);
    }
}

CellShapes cell_shapes(const tty::TerminalCharset& charset) {
    if (charset.is_utf8()) return CellShapes::quadrants;
    return charset.has_side_halves() ? CellShapes::halves : CellShapes::upper_half;
}

}  // namespace torveld::platform::terminal
