// The terminal's screen while the graphics modes are shown as real pixels:
// the cells are blank, and one picture lies over them. A frame that differs
// from the one shown sends only the parts of the picture that changed (a
// band of sixels, or a kitty patch over the picture); the whole picture goes
// when its place changed, after the screen was erased (a resize), or when
// most of it changed. A kitty picture is taken off when the page goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/vga/image.h"
#include "platform/frame.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/picture.h"
#include "backends/terminal/sixel_encoder.h"

namespace torveld::platform::terminal {

// At most this many kitty patches lie over one picture; the next change
// sends the whole picture again, which takes them off.
inline constexpr int max_kitty_patches = 64;

class PictureScreen {
public:
    // `allocate`: where libsixel's memory comes from (sixel_encoder.h).
    explicit PictureScreen(PictureProtocol protocol, SixelAllocate allocate = nullptr)
        : protocol_(protocol), allocate_(allocate) {}

    [[nodiscard]] PictureProtocol protocol() const { return protocol_; }

    // The bytes that make the terminal show the graphics frame as a picture;
    // nullopt when no picture fits (the caller shows half blocks instead).
    // Throws PictureError when the picture cannot be encoded: nothing is
    // then changed, neither here nor in the writer, so hide() and the
    // writer's next update bring the terminal to half blocks.
    std::optional<std::string> show(const Frame& frame, const TerminalPixels& terminal, GridWriter& writer);

    // The bytes that take the picture off the screen, if one is shown; the
    // next cells the writer sends are written afresh.
    std::string hide(GridWriter& writer);

    // The terminal's screen was erased: the picture is gone from it.
    void forget() { shown_.reset(); }

private:
    struct Shown {
        std::uint64_t generation = 0;
        int mode = 0;
        PicturePlace place;
        vga::IndexedImage native;  // the frame's picture as it is on the screen
        int patches = 0;           // kitty patches over it
    };
    // The bytes of the whole picture, or of the parts that changed since
    // `shown_`; the number of kitty patches over it after them.
    std::string changes(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal,
                        int& patches) const;
    std::string whole(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal) const;

    PictureProtocol protocol_;
    SixelAllocate allocate_;
    std::optional<Shown> shown_;
};

}  // namespace torveld::platform::terminal
