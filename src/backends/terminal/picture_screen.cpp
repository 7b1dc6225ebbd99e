#include "backends/terminal/picture_screen.h"

#include <utility>
#include <vector>

#include "pc/vga/rasterise.h"
#include "backends/terminal/compose.h"
#include "backends/terminal/kitty_picture.h"
#include "backends/terminal/picture_changes.h"
#include "backends/terminal/sixel_picture.h"
#include "tty/terminal_codes.h"

namespace torveld::platform::terminal {

namespace codes = tty::codes;

namespace {

std::int64_t area(const scaling::Rect& r) { return std::int64_t{r.width_px} * r.height_px; }

}  // namespace

std::string PictureScreen::whole(const ScaledPicture& picture, const PicturePlace& place,
                                 const TerminalPixels& terminal) const {
    const scaling::Rect all{0, 0, place.size.width_px, place.size.height_px};
    if (protocol_ == PictureProtocol::kitty) {
        // The picture and its patches off; on a new place, hide() did it.
        const bool here = shown_ && shown_->place == place;
        return kitty_delete(here ? shown_->patches : 0) + encode_kitty_part(picture, all, place, terminal.cell, 0);
    }
    return encode_sixel_part(picture, all, place, terminal.cell, terminal.sixel_registers, allocate_);
}

std::string PictureScreen::changes(const ScaledPicture& picture, const PicturePlace& place,
                                   const TerminalPixels& terminal, int& patches) const {
    patches = 0;
    const vga::IndexedImage& before = shown_->native;
    const vga::IndexedImage& after = picture.native();
    if (before.width_px != after.width_px || before.height_px != after.height_px || before.palette != after.palette) {
        return whole(picture, place, terminal);
    }
    const std::vector<scaling::Rect> changed = changed_rects(before, after);
    const bool kitty = protocol_ == PictureProtocol::kitty;
    // Sixel parts start on a cell's corner and are whole sixels high.
    const std::vector<scaling::Rect> parts =
        scaled_parts(changed, {after.width_px, after.height_px}, place.size, kitty ? scaling::Size{1, 1} : terminal.cell,
                     kitty ? 1 : sixel_rows);
    std::int64_t changed_area = 0;
    for (const scaling::Rect& p : parts) changed_area += area(p);
    const int patches_after = shown_->patches + static_cast<int>(parts.size());
    if (2 * changed_area >= area({0, 0, place.size.width_px, place.size.height_px}) ||
        (kitty && patches_after > max_kitty_patches)) {
        return whole(picture, place, terminal);
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += kitty ? encode_kitty_part(picture, parts[i], place, terminal.cell, shown_->patches + static_cast<int>(i) + 1)
                     : encode_sixel_part(picture, parts[i], place, terminal.cell, terminal.sixel_registers, allocate_);
    }
    patches = kitty ? patches_after : 0;
    return out;
}

std::optional<std::string> PictureScreen::show(const Frame& frame, const TerminalPixels& terminal,
                                               GridWriter& writer) {
    const PicturePlace place = place_picture(scaling::native_size(frame), terminal, protocol_);
    if (place.size.width_px <= 0 || place.size.height_px <= 0) return std::nullopt;
    // A picture of another place leaves parts of the old one uncovered: it
    // is taken off, and the new one sent whole.
    const bool moved = shown_ && !(shown_->place == place);
    if (shown_ && !moved && shown_->generation == frame.generation && shown_->mode == frame.mode) return std::string{};
    // Encoded before anything changes: a picture that cannot be encoded
    // leaves what is shown, and what is known of it, as it was.
    const ScaledPicture picture(vga::render_frame(frame), place.size);
    int patches = 0;
    const std::string body = shown_ && !moved ? changes(picture, place, terminal, patches)
                                              : whole(picture, place, terminal);
    std::string out = moved ? hide(writer) : std::string{};
    // The cells under a picture shown are blank already.
    if (!shown_) out += writer.update(blank_screen(terminal.columns, terminal.rows));
    if (!body.empty()) {
        out += codes::synchronized_begin;
        out += body;
        out += codes::synchronized_end;
    }
    shown_ = Shown{frame.generation, frame.mode, place, picture.native(), patches};
    return out;
}

std::string PictureScreen::hide(GridWriter& writer) {
    if (!shown_) return {};
    const int patches = shown_->patches;
    shown_.reset();
    // Sixels are pixels on the screen: erasing it (the writer's next update
    // does) takes them off.
    writer.forget();
    return protocol_ == PictureProtocol::kitty ? kitty_delete(patches) : std::string{};
}

}  // namespace torveld::platform::terminal
