// Points, lines, boxes, fills and paths in the graphics modes 9 and 12. The
// operations draw into the Screen's ScreenState and keep its drawing state:
// the GraphicsCursor and the current drawing colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/call_site.h"
#include "services/failure.h"
#include "services/screen.h"

namespace torveld {

// A point in whole pixels; may lie off the screen.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// A point in single precision; becomes whole pixels when the operation runs.
struct PointF {
    float x = 0;
    float y = 0;
};

enum class LineForm { straight, outline_box, filled_box };

class Drawing {
public:
    // Entries the flood fill's run queue can hold.
    static constexpr std::size_t fill_queue_capacity = 1024;

    Drawing(Screen& screen, Failure& failure);

    // A left-out colour means the default drawing colour (the foreground).
    void line(Point first, Point second, std::optional<int> colour = std::nullopt,
              LineForm form = LineForm::straight, CallSite site = CallSite::current());
    void line(PointF first, PointF second, std::optional<int> colour = std::nullopt,
              LineForm form = LineForm::straight, CallSite site = CallSite::current());
    void line_to(Point point, std::optional<int> colour = std::nullopt, CallSite site = CallSite::current());
    void set_pixel(Point point, int colour, CallSite site = CallSite::current());
    void flood_fill(Point start, std::optional<int> paint = std::nullopt, std::optional<int> border = std::nullopt,
                    CallSite site = CallSite::current());
    void draw_path(std::string_view commands, CallSite site = CallSite::current());

private:
    Screen& screen_;
    Failure& failure_;
};

}  // namespace torveld
