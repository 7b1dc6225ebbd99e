// A way of putting real pixels on a terminal: one small interface, one
// implementation a protocol (kitty_picture.h, sixel_picture.h), and one place
// that picks among them (make_picture_protocol). A protocol sends the whole
// picture, a changed part of it over what is shown, or what takes it off,
// and says what it cannot do (its limits), which the placing and the choice
// of the changed parts follow. A new protocol is one new implementation and
// one line in make_picture_protocol.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "scaling/picture_geometry.h"
#include "backends/terminal/graphics_choice.h"
#include "backends/terminal/picture.h"
#include "backends/terminal/sixel_image.h"

namespace torveld::platform::terminal {

// What a protocol cannot do, on this terminal.
struct PictureLimits {
    // A picture, and each part sent over it, starts on a cell's corner.
    bool starts_on_cell = false;
    // The picture ends above the text area's last row (the terminal scrolls
    // after a picture that reaches it).
    bool last_row_free = false;
    // The picture's height is a whole number of these pixel rows, and so is
    // each part's, or it ends at the picture's bottom.
    int height_step_px = 1;
    // Each part's height is a whole number of these pixel rows (or it ends at
    // the picture's bottom), a whole number of height_step_px too.
    int part_height_step_px = 1;
    // The largest picture; 0 x 0: not limited.
    scaling::Size largest;
    // At most this many parts lie over one picture before the whole picture
    // is sent again; 0: no limit (parts are pixels drawn over it).
    int max_parts = 0;
};

class PictureProtocol {
public:
    virtual ~PictureProtocol() = default;

    // kitty or sixel.
    [[nodiscard]] virtual GraphicsChoice kind() const = 0;
    [[nodiscard]] virtual PictureLimits limits(const TerminalPixels& terminal) const = 0;
    // The bytes that show the whole picture at `place`, over `parts_shown`
    // parts of the one before at the same place (which it takes off where
    // they would stay). May keep what the picture's later parts reuse (the
    // colour registers chosen for it). Throws PictureError when it cannot be
    // encoded.
    virtual std::string whole(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal,
                              int parts_shown) = 0;
    // The bytes that show `rect` of the picture over the one shown at
    // `place`, as its part number `part` (from 1). Throws PictureError.
    virtual std::string part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                             const TerminalPixels& terminal, int part) = 0;
    // The bytes that take the picture and its `parts` off, where the
    // terminal keeps them apart from its cells; empty where writing the
    // cells over it does.
    [[nodiscard]] virtual std::string hide(int parts) const = 0;
    // The bytes that take every picture off when the terminal is given back,
    // made without memory.
    [[nodiscard]] virtual std::string_view give_back() const = 0;
};

// The protocol of a kind (kitty or sixel; null for the others). `allocate`:
// where the sixel encoder's memory comes from (sixel_image.h).
std::unique_ptr<PictureProtocol> make_picture_protocol(GraphicsChoice kind, SixelAllocate allocate = nullptr);

// `inner` sent through tmux's passthrough to the terminal outside it: every
// byte it makes wrapped (capabilities.h's tmux_passthrough), in strings of
// at most tmux_passthrough_piece bytes each, since tmux drops a longer one.
// The picture is placed in the outer terminal's cells as in the pane's, for a
// pane at the window's top left corner.
std::unique_ptr<PictureProtocol> passed_through_tmux(std::unique_ptr<PictureProtocol> inner);
inline constexpr std::size_t tmux_passthrough_piece = 256 * 1024;

}  // namespace torveld::platform::terminal
