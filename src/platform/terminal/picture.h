// The graphics modes as a real picture on terminals that draw pixels: the
// frame rendered as for the PNG export, scaled to the largest size that fits
// the terminal's pixel area at 4:3 (a whole number of terminal pixels per
// screen pixel where that fits, nearest sampling), centred, and sent with the
// kitty graphics protocol or as sixels.
#pragma once

#include <cstdint>
#include <string>

#include "pc/codecs/png.h"
#include "pc/scaling/picture_geometry.h"
#include "platform/terminal/capabilities.h"

namespace torveld::platform::terminal {

// The terminal's text area in cells and the size of one cell in pixels.
struct TerminalPixels {
    int columns = 0;
    int rows = 0;
    scaling::Size cell;
    // The largest sixel picture the terminal takes; 0 x 0: not limited.
    scaling::Size sixel_max;
    friend bool operator==(const TerminalPixels&, const TerminalPixels&) = default;
};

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

// The place of a picture of native size `picture`. A sixel picture starts on
// a cell's corner (sixels cannot start inside one) and leaves the last row
// free, since terminals scroll the screen after a picture that reaches it;
// it also keeps to the terminal's largest sixel picture. An empty size when
// nothing fits.
PicturePlace place_picture(scaling::Size picture, const TerminalPixels& terminal, PictureProtocol protocol);

// The picture scaled to `size` by nearest sampling, its palette kept.
vga::IndexedImage scale_picture(const vga::IndexedImage& image, scaling::Size size);

// The bytes that show `scaled` at `place`: the cursor moved to the place's
// cell, then the picture. A kitty picture goes as a palette PNG and replaces
// the one shown before.
std::string encode_kitty(const vga::IndexedImage& scaled, const PicturePlace& place);
std::string encode_sixel(const vga::IndexedImage& scaled, const PicturePlace& place);

// Takes the kitty picture off the screen and frees it.
std::string kitty_delete();

// Base64 (RFC 4648, with padding).
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace torveld::platform::terminal
