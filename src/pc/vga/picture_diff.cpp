#include "pc/vga/picture_diff.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "pc/vga/rasterise.h"

namespace torveld::vga {

namespace {

Rect united(const Rect& a, const Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width_px, b.x + b.width_px);
    const int y1 = std::max(a.y + a.height_px, b.y + b.height_px);
    return {x0, y0, x1 - x0, y1 - y0};
}

const std::uint8_t* row_of(const IndexedImage& image, int y) {
    return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width_px);
}

}  // namespace

ChangedSpan changed_span(const std::uint8_t* before, const std::uint8_t* after, int width_px) {
    if (width_px <= 0 || std::memcmp(before, after, static_cast<std::size_t>(width_px)) == 0) return {};
    int first = 0;
    while (before[first] == after[first]) ++first;
    int last = width_px;
    while (before[last - 1] == after[last - 1]) --last;
    return {first, last};
}

ChangedSpan changed_packed_span(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    if (after.empty() || std::memcmp(after.data(), before.data(), after.size()) == 0) return {};
    std::size_t first = 0;
    while (after[first] == before[first]) ++first;
    std::size_t last = after.size() - 1;
    while (after[last] == before[last]) --last;
    const bool first_is_left = (after[first] & 0xF0) != (before[first] & 0xF0);
    const bool last_is_right = (after[last] & 0x0F) != (before[last] & 0x0F);
    return {static_cast<int>(2 * first) + (first_is_left ? 0 : 1), static_cast<int>(2 * last) + (last_is_right ? 2 : 1)};
}

Rect changed_within(const IndexedImage& before, const IndexedImage& after, Rect area) {
    if (before.width_px != after.width_px || before.height_px != after.height_px || before.palette != after.palette) {
        return {0, 0, after.width_px, after.height_px};
    }
    const int left = std::max(area.x, 0);
    const int right = std::min(area.x + area.width_px, after.width_px);
    const int top = std::max(area.y, 0);
    const int bottom = std::min(area.y + area.height_px, after.height_px);
    std::optional<Rect> found;
    for (int y = top; y < bottom && left < right; ++y) {
        const ChangedSpan span = changed_span(row_of(before, y) + left, row_of(after, y) + left, right - left);
        if (span.empty()) continue;
        const Rect row{left + span.first, y, span.last - span.first, 1};
        found = found ? united(*found, row) : row;
    }
    return found.value_or(Rect{});
}

std::vector<Rect> changed_runs(const IndexedImage& before, const IndexedImage& after) {
    std::vector<Rect> runs;
    if (before.width_px != after.width_px || before.height_px != after.height_px || after.width_px <= 0) return runs;
    std::optional<Rect> run;
    for (int y = 0; y < after.height_px; ++y) {
        const ChangedSpan span = changed_span(row_of(before, y), row_of(after, y), after.width_px);
        if (span.empty()) {
            if (run) runs.push_back(*run);
            run.reset();
            continue;
        }
        const Rect row{span.first, y, span.last - span.first, 1};
        run = run ? united(*run, row) : row;
    }
    if (run) runs.push_back(*run);
    return runs;
}

std::vector<Rect> blinking_runs(const platform::Frame& frame, int cell_height_px) {
    std::vector<Rect> runs;
    if (!frame.is_text()) return runs;
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            if (frame.cell(row, column).foreground < 16) continue;
            const int first = column;
            while (column < frame.columns && frame.cell(row, column + 1).foreground >= 16) ++column;
            runs.push_back({(first - 1) * text_cell_width_px, (row - 1) * cell_height_px,
                            (column - first + 1) * text_cell_width_px, cell_height_px});
        }
    }
    return runs;
}

Rect blinking_bounds(const platform::Frame& frame, int cell_height_px) {
    const std::vector<Rect> runs = blinking_runs(frame, cell_height_px);
    if (runs.empty()) return {};
    Rect bounds = runs.front();
    for (const Rect& run : runs) bounds = united(bounds, run);
    return bounds;
}

}  // namespace torveld::vga
