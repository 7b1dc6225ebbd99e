#include "backends/terminal/picture_changes.h"

#include <algorithm>

#include "pc/vga/picture_diff.h"
#include "scaling/coverage_scale.h"

namespace torveld::platform::terminal {

namespace {

bool overlap(const scaling::Rect& a, const scaling::Rect& b) {
    return a.x < b.x + b.width_px && b.x < a.x + a.width_px && a.y < b.y + b.height_px && b.y < a.y + a.height_px;
}

scaling::Rect united(const scaling::Rect& a, const scaling::Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width_px, b.x + b.width_px);
    const int y1 = std::max(a.y + a.height_px, b.y + b.height_px);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rectangle's height made a whole number of `step` rows, or as much as
// reaches `bottom`.
scaling::Rect stepped(scaling::Rect r, int step, int bottom) {
    const int y1 = std::min(r.y + (r.height_px + step - 1) / step * step, bottom);
    r.height_px = y1 - r.y;
    return r;
}

// Rectangles that overlap become the one that holds both, its height again
// in whole steps, until none do.
std::vector<scaling::Rect> merged(std::vector<scaling::Rect> rects, int step, int bottom) {
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects.size() && !again; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (!overlap(rects[i], rects[j])) continue;
                rects[i] = stepped(united(rects[i], rects[j]), step, bottom);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                again = true;
                break;
            }
        }
    }
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return rects;
}

}  // namespace

std::vector<scaling::Rect> changed_rects(const vga::IndexedImage& before, const vga::IndexedImage& after) {
    return vga::changed_runs(before, after);
}

std::vector<scaling::Rect> scaled_parts(std::span<const scaling::Rect> changed, scaling::Size native,
                                        scaling::Size size, scaling::Size grid, int height_step) {
    const int step = std::max(height_step, 1);
    std::vector<scaling::Rect> parts;
    for (const scaling::Rect& c : changed) {
        // Every terminal pixel that takes a share of a changed pixel, as the
        // picture is scaled (scale_covering, blended across a split pixel).
        const scaling::Rect reached = scaling::covered_part(native, size, c);
        if (reached.width_px <= 0 || reached.height_px <= 0) continue;
        int x0 = reached.x;
        int y0 = reached.y;
        int x1 = reached.x + reached.width_px;
        const int y1 = reached.y + reached.height_px;
        x0 = x0 / grid.width_px * grid.width_px;
        y0 = y0 / grid.height_px * grid.height_px;
        x1 = std::min((x1 + grid.width_px - 1) / grid.width_px * grid.width_px, size.width_px);
        parts.push_back(stepped({x0, y0, x1 - x0, y1 - y0}, step, size.height_px));
    }
    return merged(std::move(parts), step, size.height_px);
}

}  // namespace torveld::platform::terminal
