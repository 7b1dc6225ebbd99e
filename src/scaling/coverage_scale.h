// The picture scaled to any size by coverage: each window pixel takes every
// picture pixel its area covers, in proportion to the share it covers (an
// area average). So every picture row and column reaches the window in
// proportion to its size: none is dropped, and none looks taller or wider
// than another. A window pixel that lies within one picture pixel takes its
// colour exactly, so along an axis whose scale is a whole number the result
// is nearest sampling's, sharp and exact; only the pixels across a boundary
// between two picture pixels that a fractional scale splits are blended.
// Pure arithmetic over a plain pixel store, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scaling/picture_geometry.h"
#include "pc/vga/image.h"

namespace torveld::scaling {

// The shares are counted in 256ths: those of one destination pixel add up to
// exactly this.
inline constexpr int coverage_whole = 256;

// One axis of a scale from source_px to destination_px pixels.
class CoverageAxis {
public:
    // The source pixels one destination pixel covers: `count` of them from
    // `first`, their shares at `shares_at` in shares(). Shares that round to
    // nothing are left out, so the first and the last share are not zero.
    struct Span {
        int first = 0;
        int count = 0;
        int shares_at = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // With no source or no destination pixels, every span is empty.
    CoverageAxis(int source_px, int destination_px);

    [[nodiscard]] int destination_px() const { return static_cast<int>(spans_.size()); }
    [[nodiscard]] const Span& span(int destination) const { return spans_[static_cast<std::size_t>(destination)]; }
    [[nodiscard]] const std::uint16_t* shares(const Span& span) const {
        return shares_.data() + span.shares_at;
    }
    // Whether two destination pixels take the same source pixels in the
    // same shares, and so show the same.
    [[nodiscard]] bool same_span(int a, int b) const;
    // The destination pixels [first, second) that take a share of any of
    // the source pixels [from, to); an empty pair where none does.
    [[nodiscard]] std::pair<int, int> reached_by(int from, int to) const;
    // The most source pixels one destination pixel takes.
    [[nodiscard]] int widest_span() const { return widest_; }

private:
    std::vector<Span> spans_;
    std::vector<std::uint16_t> shares_;
    int widest_ = 0;
};

// The opaque flag of a written word: ARGB surfaces take it as full alpha,
// XRGB ones ignore it.
inline constexpr std::uint32_t opaque_word = 0xFF000000u;

// Writes the part `part` of `image` scaled to `size` by coverage, through its
// palette, as 32-bit words 0xFFRRGGBB: `pixels` points at the part's top
// left pixel and its rows are `pitch_px` words apart (pitch_px >= the part's
// width). The part is clipped to the size; nothing is written for an empty
// picture or part. Writing the parts of a picture one by one gives the same
// words as writing it whole.
void scale_covering(const vga::IndexedImage& image, Size size, Rect part, std::uint32_t* pixels,
                    std::size_t pitch_px);

// The part of the picture of size `picture` scaled to `size` that shows any
// of the picture pixels in `source`: all that changes when they change.
// Empty (width or height 0) when none is shown.
Rect covered_part(Size picture, Size size, Rect source);

}  // namespace torveld::scaling
