// The flood fill works run by run. A run is a horizontal stretch of non-border
// pixels of one row that cannot be extended. Each queue entry is a painted
// stretch and a direction; processing it paints the runs of the next row in
// that direction that touch the stretch, and queues those runs in turn, along
// with look-back entries for the parts of a new run that stick out beyond the
// stretch, whose far side has not been seen yet. A run that was already
// wholly in the paint colour is not continued from.
#include <cstring>

#include "services/flood_fill.h"

namespace torveld::raster {

namespace {

// A run just painted, and whether painting it changed any pixel: in the part
// left of the column it was split at, and in the rest.
struct PaintedRun {
    int left = 0;
    int right = 0;
    bool changed_before_split = false;
    bool changed_from_split = false;
    [[nodiscard]] bool changed() const { return changed_before_split || changed_from_split; }
};

// Whether any of the n pixels differs from colour. Looks at 64 pixels at a
// time (a loop that vectorises) and stops at the first block that differs,
// so a run of new pixels costs one block.
bool any_differs(const std::uint8_t* pixels, int n, std::uint8_t colour) {
    constexpr int block = 64;
    for (int start = 0; start < n; start += block) {
        const int end = start + block < n ? start + block : n;
        unsigned differences = 0;
        for (int i = start; i < end; ++i) differences |= static_cast<unsigned>(pixels[i] ^ colour);
        if (differences != 0) return true;
    }
    return false;
}

class RegionFill {
public:
    RegionFill(ScreenState& state, std::uint8_t paint, std::uint8_t border, FillQueue& queue)
        : state_(state), area_(state.drawing_area), paint_(paint), border_(border), queue_(queue) {}

    FillOutcome run(int x, int y);

private:
    [[nodiscard]] std::uint8_t* row(int y) {
        return state_.contents.pixels.data() + static_cast<std::ptrdiff_t>(y) * state_.info.width_px;
    }
    [[nodiscard]] int first_open(int y, int from, int to);
    PaintedRun paint_run(int y, int x, int split);
    [[nodiscard]] bool append(int y, int left, int right, int direction);
    [[nodiscard]] bool process(const FillEntry& entry);

    ScreenState& state_;
    const DrawingArea area_;
    const std::uint8_t paint_;
    const std::uint8_t border_;
    FillQueue& queue_;
};

// The first column from `from` to `to` of row y that is not a border pixel,
// or -1 when there is none.
int RegionFill::first_open(int y, int from, int to) {
    const std::uint8_t* pixels = row(y);
    for (int x = from; x <= to; ++x) {
        if (pixels[x] != border_) return x;
    }
    return -1;
}

// Paints the run through column x of row y (a non-border pixel in the area).
PaintedRun RegionFill::paint_run(int y, int x, int split) {
    std::uint8_t* pixels = row(y);
    PaintedRun run;
    run.left = x;
    while (run.left > area_.left && pixels[run.left - 1] != border_) --run.left;
    const auto span = static_cast<std::size_t>(area_.right - x + 1);
    const void* stop = std::memchr(pixels + x, border_, span);
    run.right = stop != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(stop) - pixels) - 1 : area_.right;
    if (split < run.left) split = run.left;
    run.changed_before_split = any_differs(pixels + run.left, split - run.left, paint_);
    run.changed_from_split = any_differs(pixels + split, run.right - split + 1, paint_);
    std::memset(pixels + run.left, paint_, static_cast<std::size_t>(run.right - run.left + 1));
    return run;
}

bool RegionFill::append(int y, int left, int right, int direction) {
    return queue_.push({static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                        static_cast<std::int16_t>(right), static_cast<std::int8_t>(direction)});
}

// Examines the row next to the entry's stretch; false when the queue overflows.
bool RegionFill::process(const FillEntry& entry) {
    const int d = entry.direction;
    const int y = entry.row + d;
    const int l = entry.left;
    const int p = entry.right;
    if (y < area_.top || y > area_.bottom) return true;
    int k = first_open(y, l, p);
    if (k < 0) return true;
    PaintedRun run = paint_run(y, k, l);
    // The new run reaches left of the stretch: look back at what lies beside
    // the stretch. A part one pixel wide would only see the border pixel that
    // ended the stretch, so it is skipped.
    if (k == l && run.left < l && run.changed_before_split && l - run.left > 1) {
        if (!append(y, run.left, l - 1, -d)) return false;
    }
    if (run.changed() && !append(y, run.left, run.right, d)) return false;
    for (;;) {
        const int e = run.right;
        // Past the stretch's end by two or more: look back beyond it, skipping
        // column p + 1, the border pixel that ended the stretch.
        if (e > p + 1) return append(y, p + 2, e, -d);
        if (e >= p) return true;
        k = first_open(y, e + 1, p);
        if (k < 0) return true;
        run = paint_run(y, k, k);
        if (run.changed() && !append(y, run.left, run.right, d)) return false;
    }
}

FillOutcome RegionFill::run(int x, int y) {
    if (row(y)[x] == border_) return FillOutcome::finished;
    const PaintedRun start = paint_run(y, x, x);
    // The row below waits in the queue; the row above is examined at once.
    if (!append(y, start.left, start.right, +1)) return FillOutcome::queue_full;
    const FillEntry up{static_cast<std::int16_t>(y), static_cast<std::int16_t>(start.left),
                       static_cast<std::int16_t>(start.right), -1};
    if (!process(up)) return FillOutcome::queue_full;
    while (!queue_.empty()) {
        if (!process(queue_.pop())) return FillOutcome::queue_full;
    }
    return FillOutcome::finished;
}

}  // namespace

FillOutcome fill_region(ScreenState& state, int x, int y, std::uint8_t paint, std::uint8_t border, FillQueue& queue) {
    queue.clear();
    return RegionFill(state, paint, border, queue).run(x, y);
}

}  // namespace torveld::raster
