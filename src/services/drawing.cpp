#include "services/drawing.h"

namespace torveld {

Drawing::Drawing(Screen& screen, Failure& failure) : screen_(screen), failure_(failure) {}

void Drawing::line(Point, Point, std::optional<int>, LineForm, CallSite) {}
void Drawing::line(PointF, PointF, std::optional<int>, LineForm, CallSite) {}
void Drawing::line_to(Point, std::optional<int>, CallSite) {}
void Drawing::set_pixel(Point, int, CallSite) {}
void Drawing::flood_fill(Point, std::optional<int>, std::optional<int>, CallSite) {}
void Drawing::draw_path(std::string_view, CallSite) {}

}  // namespace torveld
