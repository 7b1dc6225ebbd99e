// The terminal's screen while the graphics modes are shown as real pixels:
// the cells are blank, and one picture lies over them. A frame that differs
// from the one shown sends only the parts of the picture that changed (a
// band of sixels, or a kitty patch over the picture); the whole picture goes
// when its place changed, after the screen was erased (a resize), when the
// page changed, or when most of it changed. The protocol takes its picture
// off when the page goes, where its cells do not.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/vga/image.h"
#include "platform/frame.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/picture.h"
#include "backends/terminal/picture_protocol.h"
#include "backends/terminal/sixel_image.h"

namespace torveld::platform::terminal {

class PictureScreen {
public:
    // `protocol`: how the pictures are sent (picture_protocol.h).
    explicit PictureScreen(std::unique_ptr<PictureProtocol> protocol) : protocol_(std::move(protocol)) {}
    // The protocol of a kind (kitty or sixel); `allocate`: where the sixel
    // encoder's memory comes from (sixel_image.h).
    explicit PictureScreen(GraphicsChoice kind, SixelAllocate allocate = nullptr)
        : PictureScreen(make_picture_protocol(kind, allocate)) {}

    [[nodiscard]] GraphicsChoice protocol() const { return protocol_->kind(); }
    // What takes every picture off when the terminal is given back.
    [[nodiscard]] std::string_view give_back() const { return protocol_->give_back(); }

    // The bytes that make the terminal show the graphics frame as a picture;
    // nullopt when no picture fits (the caller shows text cells instead).
    // Throws PictureError when the picture cannot be encoded; hide() and the
    // writer's next update then bring the terminal to text cells.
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
        // The frame's picture as it is on the screen, scaled; kept while
        // the page's later frames change parts of it.
        ScaledPicture picture;
        int patches = 0;  // parts over it that the protocol counts
    };
    // The bytes of the parts of `native` that changed since `shown_`, its
    // picture brought up to date (`native` moved into it); nullopt, `native`
    // untouched, when the whole picture is to go.
    std::optional<std::string> changes(vga::IndexedImage& native, const TerminalPixels& terminal,
                                       const PictureLimits& limits);

    std::unique_ptr<PictureProtocol> protocol_;
    std::optional<Shown> shown_;
};

}  // namespace torveld::platform::terminal
