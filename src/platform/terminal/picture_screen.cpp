#include "platform/terminal/picture_screen.h"

#include "pc/vga/rasterise.h"
#include "platform/terminal/terminal_codes.h"

namespace torveld::platform::terminal {

std::optional<std::string> PictureScreen::show(const Frame& frame, const TerminalPixels& terminal,
                                               GridWriter& writer) {
    const PicturePlace place = place_picture(scaling::native_size(frame), terminal, protocol_);
    if (place.size.width_px <= 0 || place.size.height_px <= 0) return std::nullopt;
    std::string out;
    // A picture of another place leaves parts of the old one uncovered.
    if (shown_ && !(shown_->place == place)) out += hide(writer);
    out += writer.update(CellGrid(terminal.columns, terminal.rows));
    if (shown_ && shown_->generation == frame.generation && shown_->mode == frame.mode) return out;
    const vga::IndexedImage picture = scale_picture(vga::render_frame(frame), place.size);
    out += codes::synchronized_begin;
    out += protocol_ == PictureProtocol::kitty ? encode_kitty(picture, place) : encode_sixel(picture, place);
    out += codes::synchronized_end;
    shown_ = Shown{frame.generation, frame.mode, place};
    return out;
}

std::string PictureScreen::hide(GridWriter& writer) {
    if (!shown_) return {};
    shown_.reset();
    // Sixels are pixels on the screen: erasing it (the writer's next update
    // does) takes them off.
    writer.forget();
    return protocol_ == PictureProtocol::kitty ? kitty_delete() : std::string{};
}

}  // namespace torveld::platform::terminal
