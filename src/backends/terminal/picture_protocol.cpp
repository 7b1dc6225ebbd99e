/*
 * Makes the protocol object for a graphics choice, and can put another in front of it that wraps
 * its bytes for tmux. The wrapper holds no picture state of its own: calls go to the inner
 * protocol, whose kind and limits come back unchanged, so pictures are placed and split into parts
 * as without tmux.
 */
#include "backends/terminal/picture_protocol.h"

#include "backends/terminal/capabilities.h"
#include "backends/terminal/kitty_picture.h"
#include "backends/terminal/sixel_picture.h"

namespace torveld::platform::terminal {

std::unique_ptr<PictureProtocol> make_picture_protocol(GraphicsChoice kind, SixelAllocate allocate) {
    switch (kind) {
        case GraphicsChoice::kitty: return make_kitty_protocol();
        case GraphicsChoice::sixel: return make_sixel_protocol(allocate);
        case GraphicsChoice::automatic:
        case GraphicsChoice::blocks: break;
    }
    return nullptr;
}

namespace {

std::string wrapped(std::string_view bytes) {
    std::string out;
    // Cuts by length alone, wherever that falls in the inner bytes: 600 KiB become pieces of 256,
    // 256 and 88 KiB. Empty input stays empty, so a hide() with nothing to send still sends
    // nothing.
    for (std::size_t at = 0; at < bytes.size(); at += tmux_passthrough_piece) {
        out += tmux_passthrough(bytes.substr(at, tmux_passthrough_piece));
    }
    return out;
}

class TmuxPassthrough final : public PictureProtocol {
public:
    // inner must not be null, as it is called here at once. give_back_ is made from inner_, not
    // from the moved-from parameter, so inner_ has to stay declared first.
    explicit TmuxPassthrough(std::unique_ptr<PictureProtocol> inner)
        : inner_(std::move(inner)), give_back_(wrapped(inner_->give_back())) {}

    [[nodiscard]] GraphicsChoice kind() const override { return inner_->kind(); }
    [[nodiscard]] PictureLimits limits(const TerminalPixels& terminal) const override { return inner_->limits(terminal); }
    std::string whole(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal,
                      int parts_shown) override {
        return wrapped(inner_->whole(picture, place, terminal, parts_shown));
    }
    std::string part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                     const TerminalPixels& terminal, int part) override {
        return wrapped(inner_->part(picture, rect, place, terminal, part));
    }
    [[nodiscard]] std::string hide(int parts) const override { return wrapped(inner_->hide(parts)); }
    // Made when the protocol is, so that giving the terminal back needs no memory.
    [[nodiscard]] std::string_view give_back() const override { return give_back_; }

private:
    std::unique_ptr<PictureProtocol> inner_;
    std::string give_back_;
};

}  // namespace

std::unique_ptr<PictureProtocol> passed_through_tmux(std::unique_ptr<PictureProtocol> inner) {
    return std::make_unique<TmuxPassthrough>(std::move(inner));
}

}  // namespace torveld::platform::terminal
