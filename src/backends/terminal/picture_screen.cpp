#include "backends/terminal/picture_screen.h"

#include <algorithm>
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

// A changed rectangle grown by a native pixel each way, within the picture:
// what a blended terminal pixel next to it takes from changes too.
scaling::Rect grown(scaling::Rect r, scaling::Size native) {
    const int x0 = std::max(r.x - 1, 0);
    const int y0 = std::max(r.y - 1, 0);
    const int x1 = std::min(r.x + r.width_px + 1, native.width_px);
    const int y1 = std::min(r.y + r.height_px + 1, native.height_px);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::optional<std::string> PictureScreen::changes(vga::IndexedImage& native, const TerminalPixels& terminal,
                                                  const PictureLimits& limits) {
    ScaledPicture& picture = shown_->picture;
    const vga::IndexedImage& before = picture.native();
    if (before.width_px != native.width_px || before.height_px != native.height_px || before.palette != native.palette) {
        return std::nullopt;
    }
    // A picture whose memory went to one that could not be encoded: the whole again.
    if (!picture.exact() && picture.colours().empty()) return std::nullopt;
    std::vector<scaling::Rect> changed = changed_rects(before, native);
    const scaling::Size native_size{native.width_px, native.height_px};
    if (!picture.exact()) {
        for (scaling::Rect& r : changed) r = grown(r, native_size);
    }
    const scaling::Size size = shown_->place.size;
    const std::vector<scaling::Rect> parts =
        scaled_parts(changed, native_size, size, limits.starts_on_cell ? terminal.cell : scaling::Size{1, 1},
                     limits.part_height_step_px);
    std::int64_t changed_area = 0;
    for (const scaling::Rect& p : parts) changed_area += area(p);
    const int patches_after = shown_->patches + static_cast<int>(parts.size());
    if (2 * changed_area >= area({0, 0, size.width_px, size.height_px}) ||
        (limits.max_parts > 0 && patches_after > limits.max_parts)) {
        return std::nullopt;
    }
    // The parts are encoded from the picture brought up to date; one that
    // cannot be puts the picture back as it is on the screen.
    vga::IndexedImage shown_native = picture.native();
    picture.redo(std::move(native), changed);
    std::string out;
    try {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            out += protocol_->part(picture, parts[i], shown_->place, terminal, shown_->patches + static_cast<int>(i) + 1);
        }
    } catch (...) {
        picture.redo(std::move(shown_native), changed);
        throw;
    }
    shown_->patches = limits.max_parts > 0 ? patches_after : 0;
    return out;
}

std::optional<std::string> PictureScreen::show(const Frame& frame, const TerminalPixels& terminal,
                                               GridWriter& writer) {
    const PictureLimits limits = protocol_->limits(terminal);
    const PicturePlace place = place_picture(terminal, limits);
    if (place.size.width_px <= 0 || place.size.height_px <= 0) return std::nullopt;
    // A picture of another place leaves parts of the old one uncovered: it
    // is taken off, and the new one sent whole.
    const bool moved = shown_ && !(shown_->place == place);
    if (shown_ && !moved && shown_->generation == frame.generation && shown_->mode == frame.mode) return std::string{};
    // Encoded before anything changes: a picture that cannot be encoded
    // leaves what is shown, and what is known of it, for hide() to take off.
    vga::IndexedImage native = vga::render_frame(frame);
    std::optional<std::string> body;
    if (shown_ && !moved) body = changes(native, terminal, limits);
    std::string out;
    if (!body) {
        // The whole picture, over the parts of the one before at this place,
        // in that one's memory.
        ScaledPicture picture(std::move(native), place.size,
                              shown_ && !moved ? shown_->picture.take_store() : PictureStore{});
        body = protocol_->whole(picture, place, terminal, shown_ && !moved ? shown_->patches : 0);
        if (moved) out += hide(writer);
        // The cells under a picture shown are blank already.
        if (!shown_) out += writer.update(blank_screen(terminal.columns, terminal.rows));
        shown_.emplace(Shown{frame.generation, frame.mode, place, std::move(picture), 0});
    }
    shown_->generation = frame.generation;
    shown_->mode = frame.mode;
    if (!body->empty()) {
        out += codes::synchronized_begin;
        out += *body;
        out += codes::synchronized_end;
    }
    return out;
}

std::string PictureScreen::hide(GridWriter& writer) {
    if (!shown_) return {};
    const int patches = shown_->patches;
    shown_.reset();
    // The writer's next update erases the screen, which takes pixels drawn
    // among the cells (sixels) off; the protocol takes off what it keeps apart.
    writer.forget();
    return protocol_->hide(patches);
}

}  // namespace torveld::platform::terminal
