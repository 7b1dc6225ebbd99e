// The drawing operations: each settles its colour, keeps the drawing state
// and hands the pixels to the primitives of boxes.h and flood_fill.h.
#include "services/drawing.h"

#include <cmath>

#include "services/boxes.h"

namespace torveld {

namespace {

constexpr std::uint8_t brightest_colour = 15;

raster::Segment segment(Point first, Point second) { return {first.x, first.y, second.x, second.y}; }

// Rounds to the nearest integer, an exact half to the even one; nothing when
// the result is not a 16-bit coordinate.
std::optional<std::int16_t> rounded_coordinate(float value) {
    const double v = value;
    double whole = std::floor(v);
    const double fraction = v - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    // Written so that a NaN fails the test too.
    if (!(whole >= -32'768.0 && whole <= 32'767.0)) return std::nullopt;
    return static_cast<std::int16_t>(whole);
}

}  // namespace

std::uint8_t drawn_colour(int number) {
    const auto low_bits = static_cast<std::uint8_t>(number & 0xFF);
    return low_bits > brightest_colour ? brightest_colour : low_bits;
}

Drawing::Drawing(Screen& screen, Failure& failure, std::size_t queue_capacity)
    : screen_(screen), failure_(failure), fill_queue_(queue_capacity) {}

ScreenState& Drawing::graphics_state(CallSite site) {
    ScreenState& state = screen_.mutable_state();
    if (!state.is_graphics()) fail(failure_, error::illegal_function_call, site);
    return state;
}

std::uint8_t Drawing::settle_colour(std::optional<int> colour) const {
    return drawn_colour(colour.value_or(screen_.state().attribute.foreground));
}

Point Drawing::to_point(PointF point, CallSite site) {
    const std::optional<std::int16_t> x = rounded_coordinate(point.x);
    const std::optional<std::int16_t> y = rounded_coordinate(point.y);
    if (!x || !y) fail(failure_, error::overflow, site);
    return {*x, *y};
}

void Drawing::line(Point first, Point second, std::optional<int> colour, LineForm form, CallSite site) {
    ScreenState& state = graphics_state(site);
    const std::uint8_t c = settle_colour(colour);
    state.drawing_colour = c;
    state.graphics_cursor = second;
    state.changed();
    switch (form) {
        case LineForm::straight: raster::draw_line(state, segment(first, second), c); break;
        case LineForm::outline_box: raster::draw_outline_box(state, segment(first, second), c); break;
        case LineForm::filled_box: raster::draw_filled_box(state, segment(first, second), c); break;
    }
}

void Drawing::line(PointF first, PointF second, std::optional<int> colour, LineForm form, CallSite site) {
    graphics_state(site);
    const Point a = to_point(first, site);
    const Point b = to_point(second, site);
    line(a, b, colour, form, site);
}

void Drawing::line_to(Point point, std::optional<int> colour, CallSite site) {
    line(graphics_state(site).graphics_cursor, point, colour, LineForm::straight, site);
}

void Drawing::set_pixel(Point point, int colour, CallSite site) {
    ScreenState& state = graphics_state(site);
    const std::uint8_t c = drawn_colour(colour);
    state.drawing_colour = c;
    state.graphics_cursor = point;
    state.changed();
    if (state.drawing_area.contains(point.x, point.y)) state.put_pixel(point.x, point.y, c);
}

void Drawing::flood_fill(Point start, std::optional<int> paint, std::optional<int> border, CallSite site) {
    ScreenState& state = graphics_state(site);
    state.graphics_cursor = start;
    // A start point outside the area paints nothing and keeps the colour.
    if (!state.drawing_area.contains(start.x, start.y)) return;
    const std::uint8_t paint_colour = settle_colour(paint);
    const std::uint8_t border_colour = border ? drawn_colour(*border) : paint_colour;
    state.drawing_colour = paint_colour;
    state.changed();
    if (raster::fill_region(state, start.x, start.y, paint_colour, border_colour, fill_queue_) ==
        raster::FillOutcome::queue_full) {
        fail(failure_, error::out_of_memory, site);
    }
}

}  // namespace torveld
