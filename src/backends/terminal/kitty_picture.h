// The picture with the kitty graphics protocol: the whole picture as image 1,
// and what changes later as patches, small images placed over it at higher
// z-indices, so that only the changed part is sent. Exact pictures go as
// palette PNGs (one byte a pixel before deflating, a third of RGB's); averaged
// ones as zlib-deflated RGB, since kitty takes any colour.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backends/terminal/picture.h"
#include "backends/terminal/picture_protocol.h"
#include "scaling/picture_geometry.h"

namespace torveld::platform::terminal {

// At most this many patches lie over one picture; the next change sends the
// whole picture again, which takes them off.
inline constexpr int max_kitty_patches = 64;

// The kitty graphics protocol (picture_protocol.h): a picture may start
// anywhere inside a cell, its parts are patches over it.
std::unique_ptr<PictureProtocol> make_kitty_protocol();

// The bytes that show `scaled` at `place`: the cursor moved to the place's
// cell, then the picture as image 1, replacing the one shown before.
std::string encode_kitty(const vga::IndexedImage& scaled, const PicturePlace& place);

// The bytes that show `rect` of the picture shown at `place`: patch 0 is the
// picture itself, image 1 (taken off first with kitty_delete); patch k >= 1
// is image k + 1, placed at z-index k over the picture and the patches
// before it. Throws PictureError when the part cannot be encoded.
std::string encode_kitty_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int patch);

// Takes the picture off the screen and frees it; with `patches`, the patches
// 1 to `patches` over it too.
std::string kitty_delete(int patches = 0);

// Takes every picture on the screen off and frees it, in one sequence that
// needs no memory: for giving the terminal back.
inline constexpr std::string_view kitty_delete_all = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace torveld::platform::terminal
