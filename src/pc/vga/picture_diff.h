// What differs between two pictures, the one way every back end and the
// recording find it: rows compared whole (memcmp) and only a changed row
// scanned from both ends. And where a text screen's blinking characters lie.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/vga/geometry.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::vga {

// The pixels [first, last) of a row in which two rows differ; first == last
// when the rows are the same.
struct ChangedSpan {
    int first = 0;
    int last = 0;
    [[nodiscard]] bool empty() const { return first == last; }
    friend bool operator==(const ChangedSpan&, const ChangedSpan&) = default;
};

// Two rows of width_px colour numbers, one a byte.
ChangedSpan changed_span(const std::uint8_t* before, const std::uint8_t* after, int width_px);

// Two rows of the same length packed two pixels a byte, the left pixel in the
// high half: the span is in pixels.
ChangedSpan changed_packed_span(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

// The smallest rectangle within `area` that holds every pixel in which the
// two pictures differ; empty (width 0) where none does. Pictures of different
// sizes or palettes differ everywhere, their whole size.
Rect changed_within(const IndexedImage& before, const IndexedImage& after, Rect area);

// The rectangles where `after` differs from `before`, of the same size: each
// run of changed rows, as wide as its changes. None when nothing changed or
// the sizes differ.
std::vector<Rect> changed_runs(const IndexedImage& before, const IndexedImage& after);

// The text screen's blinking characters as pixels of a picture whose cells
// are 9 pixels wide and cell_height_px high: one rectangle for each run of
// blinking cells along a row. None for a graphics screen, or a text screen
// with nothing blinking.
std::vector<Rect> blinking_runs(const platform::Frame& frame, int cell_height_px);

// The smallest rectangle that holds every blinking run; empty (width 0) when
// there is none.
Rect blinking_bounds(const platform::Frame& frame, int cell_height_px);

}  // namespace torveld::vga
