// The flags come from a generator whose every value is k / 2^24 for its new
// 24-bit state k. The positions are worked out from k in integers, which
// gives exactly the floor of value x n + m formed without rounding in between.
#include "presentation/flag_markers.h"

#include <array>
#include <cstdint>

#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld {

namespace {

constexpr int grid_px = 20;
constexpr int lower_part_from_y_px = 200;  // a flag below this is always a cross
constexpr int diagonal_limit_px = 680;     // centres stay on or above x + y = 680

// Single-precision 0.9 is exactly 15,099,494 / 2^24, so a value is greater
// than it exactly when the state is 15,099,495 or more.
constexpr std::uint32_t nine_tenths_state = 15'099'494;
static_assert(0.9f == static_cast<float>(nine_tenths_state) / 16'777'216.0f);

// The generator's next value, as its state k.
std::uint32_t next_state(Random& random) {
    random.random_single();
    return random.state();
}

// floor(value x n + m) for the value k / 2^24.
int scaled_floor(std::uint32_t k, int n, int m) {
    return static_cast<int>((std::uint64_t{k} * static_cast<std::uint64_t>(n)) >> 24) + m;
}

using namespace colour;

// One call of line, with both points relative to the flag's centre.
struct FlagPart {
    LineForm form;
    int dx1, dy1, dx2, dy2;
    int colour;
};

constexpr std::array<FlagPart, 5> canton_and_stripes{{
    {LineForm::filled_box, -7, -5, 7, 5, red},          // the 15 x 11 field
    {LineForm::filled_box, -7, -5, -1, 0, blue},        // the 7 x 6 canton
    {LineForm::outline_box, 0, -2, 7, -1, light_grey},  // short stripe, right of the canton
    {LineForm::outline_box, -7, 2, 7, 3, light_grey},   // long stripe
    {LineForm::outline_box, -8, -6, 8, 6, black},       // the 17 x 13 border
}};

// Each diagonal of the cross is two lines side by side.
constexpr std::array<FlagPart, 6> diagonal_cross{{
    {LineForm::filled_box, -7, -5, 7, 5, red},
    {LineForm::outline_box, -8, -6, 8, 6, black},
    {LineForm::straight, -7, -4, 6, 5, light_blue},
    {LineForm::straight, -7, 4, 6, -5, light_blue},
    {LineForm::straight, -7, -5, 7, 5, light_blue},
    {LineForm::straight, -7, 5, 7, -5, light_blue},
}};

template <std::size_t N>
void draw_parts(Drawing& drawing, const std::array<FlagPart, N>& parts, int x, int y) {
    // The flag's points are single-precision whole numbers.
    for (const FlagPart& part : parts) {
        drawing.line(PointF{static_cast<float>(x + part.dx1), static_cast<float>(y + part.dy1)},
                     PointF{static_cast<float>(x + part.dx2), static_cast<float>(y + part.dy2)}, part.colour,
                     part.form);
    }
}

}  // namespace

FlagMarker choose_flag_marker(Random& random) {
    int x = scaled_floor(next_state(random), 20, 2) * grid_px;
    const int y = scaled_floor(next_state(random), 15, 2) * grid_px;
    FlagKind kind = FlagKind::canton_and_stripes;
    if (y > lower_part_from_y_px) {
        kind = FlagKind::diagonal_cross;
    } else if (next_state(random) > nine_tenths_state) {
        kind = FlagKind::diagonal_cross;
    }
    if (x + y > diagonal_limit_px) x = diagonal_limit_px - y;
    return {x, y, kind};
}

void draw_flag_marker(Drawing& drawing, const FlagMarker& flag) {
    if (flag.kind == FlagKind::canton_and_stripes) {
        draw_parts(drawing, canton_and_stripes, flag.x_px, flag.y_px);
    } else {
        draw_parts(drawing, diagonal_cross, flag.x_px, flag.y_px);
    }
}

void draw_flag_markers(Services& sv) {
    for (int counter = 1; counter <= flag_marker_count; ++counter) {
        draw_flag_marker(sv.drawing, choose_flag_marker(sv.random));
    }
}

}  // namespace torveld
