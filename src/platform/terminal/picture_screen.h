// The terminal's screen while the graphics modes are shown as real pixels:
// the cells are blank, and one picture lies over them. The picture is sent
// only when the frame changed, when its place changed, or after the screen
// was erased (a resize); a kitty picture is taken off when the page goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/frame.h"
#include "platform/terminal/grid_writer.h"
#include "platform/terminal/picture.h"

namespace torveld::platform::terminal {

class PictureScreen {
public:
    explicit PictureScreen(PictureProtocol protocol) : protocol_(protocol) {}

    [[nodiscard]] PictureProtocol protocol() const { return protocol_; }

    // The bytes that make the terminal show the graphics frame as a picture;
    // nullopt when no picture fits (the caller shows half blocks instead).
    // Throws std::runtime_error when the picture cannot be encoded.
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
    };
    PictureProtocol protocol_;
    std::optional<Shown> shown_;
};

}  // namespace torveld::platform::terminal
