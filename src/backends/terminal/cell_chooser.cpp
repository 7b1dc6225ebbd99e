#include "backends/terminal/cell_chooser.h"

#include <bit>
#include <cmath>
#include <limits>

namespace torveld::platform::terminal {

namespace {

constexpr std::uint8_t upper = 0b0011;
constexpr std::uint8_t left = 0b0101;
constexpr std::uint8_t all = 0b1111;

// One character for each shape that has no fewer quarters in the
// foreground than in the background when it is the lower mask of the pair:
// the inverse of a mask is drawn by the same character with the colours
// swapped. Index: the mask.
constexpr std::array<std::string_view, 16> glyphs{
    " ",  // 0
    "▘",  // 1 upper left
    "▝",  // 2 upper right
    "▀",  // 3 upper half
    "▖",  // 4 lower left
    "▌",  // 5 left half
    "▞",  // 6 upper right and lower left
    "▛",  // 7
    "▗",  // 8 lower right
    "▚",  // 9 upper left and lower right
    "▐",  // 10 right half
    "▜",  // 11
    "▄",  // 12 lower half
    "▙",  // 13
    "▟",  // 14
    "█",  // 15
};

// The score of a choice: each colour's pixels lost, over the count of that
// colour to the power 1.5, summed; and the pixels lost. The power above one
// makes losing a colour whole cost more the fewer pixels it has: of a line
// and the field it lies on, the line is kept.
struct Score {
    double shares = 0;
    int pixels = 0;
    [[nodiscard]] bool better_than(const Score& o) const {
        constexpr double epsilon = 1e-9;
        if (shares < o.shares - epsilon) return true;
        if (shares > o.shares + epsilon) return false;
        return pixels < o.pixels;
    }
};

// The weighted loss and the pixels lost of showing foreground in the masked
// quarters and background in the others, from the losses of showing nothing:
// only the pixels of the two colours shown are kept.
Score score(const QuarterCounts& counts, const std::array<double, 16>& weight, const Score& nothing_shown,
            std::uint8_t mask, int foreground, int background) {
    Score s = nothing_shown;
    for (int q = 0; q < quarter_count; ++q) {
        const int shown = (mask >> q & 1) != 0 ? foreground : background;
        const int kept = counts[static_cast<std::size_t>(q)][static_cast<std::size_t>(shown)];
        s.shares -= kept * weight[static_cast<std::size_t>(shown)];
        s.pixels -= kept;
    }
    return s;
}

}  // namespace

bool shape_allowed(std::uint8_t mask, CellShapes shapes) {
    switch (shapes) {
        case CellShapes::quadrants: return mask <= all;
        case CellShapes::halves:
            return mask == 0 || mask == all || mask == upper || mask == (all & ~upper) || mask == left ||
                   mask == (all & ~left);
        case CellShapes::upper_half: return mask == 0 || mask == all || mask == upper || mask == (all & ~upper);
    }
    return false;
}

CellChoice choose_cell(const QuarterCounts& counts, CellShapes shapes) {
    std::array<int, 16> totals{};
    for (const auto& quarter : counts) {
        for (std::size_t c = 0; c < 16; ++c) totals[c] += quarter[c];
    }
    int first = -1;
    int present = 0;
    for (int c = 0; c < 16; ++c) {
        if (totals[static_cast<std::size_t>(c)] == 0) continue;
        if (first < 0) first = c;
        ++present;
    }
    if (present <= 1) {
        const auto only = static_cast<std::uint8_t>(std::max(first, 0));
        return {0, only, only};
    }
    // Each pixel of a colour of n pixels weighs 1 / n^1.5.
    std::array<double, 16> weight{};
    Score nothing_shown;
    for (std::size_t c = 0; c < 16; ++c) {
        if (totals[c] == 0) continue;
        weight[c] = 1.0 / (totals[c] * std::sqrt(static_cast<double>(totals[c])));
        nothing_shown.shares += totals[c] * weight[c];
        nothing_shown.pixels += totals[c];
    }
    CellChoice best;
    Score best_score{std::numeric_limits<double>::max(), std::numeric_limits<int>::max()};
    for (int b = 0; b < 16; ++b) {
        if (totals[static_cast<std::size_t>(b)] == 0) continue;
        for (int f = b + 1; f < 16; ++f) {
            if (totals[static_cast<std::size_t>(f)] == 0) continue;
            // Masks 1-14: 0 and 15 are a cell of one colour, which the pair
            // (that colour, any) with mask 0 already scores.
            for (std::uint8_t mask = 0; mask < all; ++mask) {
                if (!shape_allowed(mask, shapes)) continue;
                const Score s = score(counts, weight, nothing_shown, mask, f, b);
                if (s.better_than(best_score)) {
                    best_score = s;
                    best = {mask, static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(b)};
                }
            }
        }
    }
    // Mask 0 with the foreground unused: a blank of the background alone.
    if (best.mask == 0) best.foreground = best.background;
    return best;
}

int quarter_mask(std::string_view glyph) {
    for (std::size_t mask = 0; mask < glyphs.size(); ++mask) {
        if (glyphs[mask] == glyph) return static_cast<int>(mask);
    }
    return -1;
}

ShapeGlyph shape_glyph(std::uint8_t mask) {
    mask &= all;
    // The masks drawn swapped: the lower half for the upper, the right for
    // the left, and the three-quarter shapes for the one-quarter ones, so
    // that a picture uses the commoner characters.
    const int quarters = std::popcount(mask);
    const bool swapped = quarters > 2 || mask == (all & ~upper) || mask == (all & ~left) || mask == all;
    const auto drawn = static_cast<std::uint8_t>(swapped ? all & ~mask : mask);
    return {glyphs[drawn], swapped};
}

}  // namespace torveld::platform::terminal
