// Points, lines, boxes, fills and paths in the graphics modes 9 and 12. The
// operations draw into the Screen's ScreenState and keep its drawing state:
// the GraphicsCursor and the current drawing colour.
//
// Colour numbers are never rejected: only their low 8 bits count, and 16 to
// 255 draw as colour 15. A colour left out means the default drawing colour,
// the foreground of set_color. Drawing is cut silently at the drawing area.
// Every operation in text mode is error 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/call_site.h"
#include "services/failure.h"
#include "services/flood_fill.h"
#include "services/screen.h"
#include "services/screen_state.h"

namespace torveld {

// A point in single precision; becomes whole pixels when the operation runs,
// each coordinate rounded to the nearest integer, an exact half to the even
// one. A coordinate that rounds outside -32,768 to 32,767 is error 6.
struct PointF {
    float x = 0;
    float y = 0;
};

enum class LineForm { straight, outline_box, filled_box };

class Drawing {
public:
    // Entries the flood fill's run queue can hold: 4,096 entries of 8 bytes,
    // set aside once. The map's fills keep at most four entries waiting while
    // a fifth is processed. A row of 640 pixels holds at most 320 runs, and a
    // fill through a full-width comb of one-pixel teeth keeps about that many
    // waiting, so ordinary pictures stay far below the limit.
    static constexpr std::size_t fill_queue_capacity = 4096;

    // queue_capacity: for tests of a fill that runs out of room.
    Drawing(Screen& screen, Failure& failure, std::size_t queue_capacity = fill_queue_capacity);

    // A straight line, outline box or filled box between the two points.
    // The GraphicsCursor moves to the second point.
    void line(Point first, Point second, std::optional<int> colour = std::nullopt,
              LineForm form = LineForm::straight, CallSite site = CallSite::current());
    void line(PointF first, PointF second, std::optional<int> colour = std::nullopt,
              LineForm form = LineForm::straight, CallSite site = CallSite::current());
    // A straight line from the GraphicsCursor to the point.
    void line_to(Point point, std::optional<int> colour = std::nullopt, CallSite site = CallSite::current());
    // Sets the pixel if it lies in the drawing area; the cursor moves to it anyway.
    void set_pixel(Point point, int colour, CallSite site = CallSite::current());
    // Paints the region around the start point up to pixels of the border
    // colour (left out: the paint colour; a border number counts like any
    // colour number, so 16 to 255 stand for 15). A queue that overflows is
    // error 7.
    void flood_fill(Point start, std::optional<int> paint = std::nullopt, std::optional<int> border = std::nullopt,
                    CallSite site = CallSite::current());
    // Draws the moves of a command string from the GraphicsCursor on: C n
    // (colour), U/D/L/R n (move n pixels, 1 when n is left out, drawing a
    // line), B (the next move draws nothing). Numbers have one to four digits;
    // blanks and tabs between items are skipped and lower case counts as upper
    // case. Anything else, or C without a number, is error 5; a move that
    // ends outside -32,768 to 32,767 is error 6.
    void draw_path(std::string_view commands, CallSite site = CallSite::current());

private:
    ScreenState& graphics_state(CallSite site);
    [[nodiscard]] std::uint8_t settle_colour(std::optional<int> colour) const;
    Point to_point(PointF point, CallSite site);

    Screen& screen_;
    Failure& failure_;
    raster::FillQueue fill_queue_;
};

// The colour a colour number draws: its low 8 bits, and 15 for 16 to 255.
[[nodiscard]] std::uint8_t drawn_colour(int number);

}  // namespace torveld
