#include "platform/window/picture_changes.h"

#include <algorithm>
#include <cstring>

#include "pc/vga/rasterise.h"

namespace torveld::platform::window {

vga::Rect changed_within(const vga::IndexedImage& before, const vga::IndexedImage& after, vga::Rect area) {
    if (before.width_px != after.width_px || before.height_px != after.height_px || before.palette != after.palette) {
        return {0, 0, after.width_px, after.height_px};
    }
    const int left = std::max(area.x, 0);
    const int right = std::min(area.x + area.width_px, after.width_px);
    const int top = std::max(area.y, 0);
    const int bottom = std::min(area.y + area.height_px, after.height_px);
    int first_x = right;
    int last_x = left - 1;
    int first_y = -1;
    int last_y = -1;
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width_px);
        const std::uint8_t* a = before.pixels.data() + row;
        const std::uint8_t* b = after.pixels.data() + row;
        if (left >= right || std::memcmp(a + left, b + left, static_cast<std::size_t>(right - left)) == 0) continue;
        if (first_y < 0) first_y = y;
        last_y = y;
        int x = left;
        while (a[x] == b[x]) ++x;
        first_x = std::min(first_x, x);
        x = right - 1;
        while (a[x] == b[x]) --x;
        last_x = std::max(last_x, x);
    }
    if (first_y < 0) return {};
    return {first_x, first_y, last_x - first_x + 1, last_y - first_y + 1};
}

std::vector<vga::Rect> blinking_runs(const Frame& frame) {
    std::vector<vga::Rect> runs;
    if (!frame.is_text()) return runs;
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            if (frame.cell(row, column).foreground < 16) continue;
            const int first = column;
            while (column < frame.columns && frame.cell(row, column + 1).foreground >= 16) ++column;
            runs.push_back({(first - 1) * vga::text_cell_width_px, (row - 1) * frame.cell_height_px,
                            (column - first + 1) * vga::text_cell_width_px, frame.cell_height_px});
        }
    }
    return runs;
}

}  // namespace torveld::platform::window
