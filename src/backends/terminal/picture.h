// The graphics modes as a real picture on terminals that draw pixels: the
// frame rendered as for the PNG export, shown at one size for every page, the
// largest 4:3 that the terminal's text area holds, centred, and sent with a
// picture protocol (picture_protocol.h).
//
// It is scaled as the window scales (coverage_scale.h): along an axis of a
// whole scale each terminal pixel is one screen pixel's colour, so where both
// are whole the picture's pixels are exact (the frame's sixteen colours);
// only the pixels across a screen pixel's edge that a fractional scale splits
// are blended, and a picture smaller than its native size is an area
// average, so that no row or column of the screen is lost. The protocol
// shows blended colours with the colours it allows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scaling/picture_geometry.h"
#include "pc/vga/image.h"
#include "backends/terminal/capabilities.h"
#include "backends/terminal/picture_store.h"
#include "scaling/coverage_scale.h"

namespace torveld::platform::terminal {

// The terminal's text area in cells and the size of one cell in pixels.
struct TerminalPixels {
    int columns = 0;
    int rows = 0;
    scaling::Size cell;
    // The largest sixel picture the terminal takes; 0 x 0: not limited.
    scaling::Size sixel_max;
    // The colour registers a sixel picture may use; 0: the terminal did not
    // say, and sixteen are used.
    int sixel_registers = 0;
    friend bool operator==(const TerminalPixels&, const TerminalPixels&) = default;
};

// The terminal's pixels as the back end learns them: the cell from the
// size record's pixels (`window`, 0 x 0 when it holds none), else the
// terminal's answer for the cell, else its answer for the text area divided
// by the cells; 0 x 0 when none tells.
TerminalPixels terminal_pixels(int columns, int rows, scaling::Size window, const TerminalCapabilities& capabilities);

// The picture is at most this many times 640 x 480 each way (sixteen times
// the screen's pixels): enough for the largest common screens, and a bound on
// what a terminal that reports absurd sizes can make the show allocate and
// send.
inline constexpr int max_picture_scale = 4;
inline constexpr scaling::Size largest_picture_size{max_picture_scale * 640, max_picture_scale * 480};
// A cell larger than this is not believed (a terminal that answers
// `CSI 6;10000;10000 t`): the graphics modes are then half blocks.
inline constexpr scaling::Size max_cell{64, 128};

// Where the picture goes: the cell of its top-left corner (from 0), its
// offset in pixels inside that cell, and its size in terminal pixels.
struct PicturePlace {
    int column = 0;
    int row = 0;
    int offset_x_px = 0;
    int offset_y_px = 0;
    scaling::Size size;
    friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};

struct PictureLimits;

// The place of every page's picture: the largest 4:3 the text area holds
// (whole cells of it), centred, within the protocol's limits. Where they say
// so (sixels) it starts on a cell's corner and ends, its height rounded up to
// whole steps, above the last row, since terminals scroll the screen after a
// picture that reaches it. The same for every native size, so each page
// shows at the one size; an empty size when nothing fits, when the cell's
// size is unknown, or when it is larger than max_cell.
PicturePlace place_picture(const TerminalPixels& terminal, const PictureLimits& limits);

// The picture scaled to `size` by nearest sampling, its palette kept.
vga::IndexedImage scale_picture(const vga::IndexedImage& image, scaling::Size size);

// One rectangle of the scaled picture, as it goes to the terminal: colour
// numbers into the frame's palette where the picture keeps exact pixels,
// else 0x00RRGGBB words.
struct PicturePart {
    scaling::Rect rect;
    bool exact = true;
    // Exact: the part's colour numbers. Either way its palette is the frame's.
    vga::IndexedImage indexed;
    std::vector<std::uint32_t> colours;  // not exact: rect.width_px words a row
};

// One rectangle of an exact picture with its columns at the native width:
// its rows scaled, and how many columns of the rectangle show each native
// column, so that a protocol that repeats columns cheaply (the runs of
// sixels) need not be given every one.
struct NarrowPart {
    vga::IndexedImage indexed;  // counts.size() columns, the rectangle's rows
    std::vector<int> counts;    // each at least 1; they sum to the rectangle's width
};

// The frame's picture at its native size, and the size it is shown at. A
// picture that is not exact keeps its scaled colours, so that a later frame
// of the same page redoes only the parts that changed (redo).
class ScaledPicture {
public:
    // `recycled`: the memory of a picture no longer needed, used again when
    // it is the size this one needs (its first writing costs the kernel a
    // fault every thousand pixels).
    ScaledPicture(vga::IndexedImage native, scaling::Size size, PictureStore recycled = {});

    [[nodiscard]] scaling::Size size() const { return size_; }
    [[nodiscard]] const vga::IndexedImage& native() const { return native_; }
    // Whether the picture keeps exact pixels: every terminal pixel shows
    // one screen pixel (the scale is whole both ways, or the picture is not
    // scaled).
    [[nodiscard]] bool exact() const { return exact_; }
    // `rect` of the scaled picture; it must lie within size().
    [[nodiscard]] PicturePart part(scaling::Rect rect) const;
    [[nodiscard]] PicturePart whole() const { return part({0, 0, size_.width_px, size_.height_px}); }
    // The scaled colours of a picture that is not exact, as part() gives
    // them but without a copy: 0x00RRGGBB, size().width_px words a row;
    // empty for an exact picture.
    [[nodiscard]] std::span<const std::uint32_t> colours() const { return colours_.words(); }
    // The memory of the scaled colours, for the next picture; this one then
    // has none (colours() is empty) and must not be shown again.
    PictureStore take_store() { return std::move(colours_); }
    // `rect` of an exact picture, at the native width.
    [[nodiscard]] NarrowPart narrow(scaling::Rect rect) const;
    // The same page's next picture, of the same size and palette, which
    // differs from this one only within `changed` (native rectangles): only
    // what they reach is scaled again.
    void redo(vga::IndexedImage native, std::span<const scaling::Rect> changed);
    // The part of the scaled picture that shows the native rectangle `source`.
    [[nodiscard]] scaling::Rect reached_by(scaling::Rect source) const;

private:
    void scale_colours(scaling::Rect rect);

    vga::IndexedImage native_;
    scaling::Size size_;
    scaling::CoverageAxis across_;
    scaling::CoverageAxis down_;
    bool exact_;
    // Exact pictures: the native column and row under each terminal pixel.
    std::vector<int> columns_;
    std::vector<int> rows_;
    // Other pictures: the scaled colours, 0x00RRGGBB, size_.width_px a row.
    PictureStore colours_;
};

// Base64 (RFC 4648, with padding).
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace torveld::platform::terminal
