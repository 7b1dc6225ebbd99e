#include "recording/show_animation.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "pc/vga/blink_clock.h"
#include "pc/vga/picture_diff.h"

namespace torveld::recording {


// A picture as it lies on the logical screen, in the middle, on colour 0,
// its colour numbers turned into the palette's, read a row at a time: the
// screen is never composed whole.
class ShowAnimation::Placed {
public:
    // Throws std::runtime_error for a picture larger than the screen, or
    // with a colour that is not among the palette's sixteen.
    Placed(SharedPicture picture, int screen_width_px, int screen_height_px,
           const std::array<platform::Rgb, 16>& palette)
        : picture_(std::move(picture)),
          screen_width_px_(screen_width_px),
          left_((screen_width_px - picture_->width_px()) / 2),
          top_((screen_height_px - picture_->height_px()) / 2) {
        if (picture_->width_px() > screen_width_px || picture_->height_px() > screen_height_px) {
            throw std::runtime_error("cannot animate a " + std::to_string(picture_->width_px()) + " x " +
                                     std::to_string(picture_->height_px()) + " picture on a " +
                                     std::to_string(screen_width_px) + " x " + std::to_string(screen_height_px) +
                                     " screen");
        }
        // Each colour number as the palette's number of the same colour; 16
        // where the palette lacks it.
        std::array<bool, 16> used{};
        for (std::size_t i = 0; i < 16; ++i) {
            const auto found = std::find(palette.begin(), palette.end(), picture_->palette()[i]);
            to_palette_[i] = static_cast<std::uint8_t>(found - palette.begin());
        }
        std::vector<std::uint8_t> row(static_cast<std::size_t>(picture_->width_px()));
        for (int y = 0; y < picture_->height_px(); ++y) {
            picture_->unpack_row(y, row.data());
            for (const std::uint8_t number : row) used[number] = true;
        }
        for (std::size_t number = 0; number < 16; ++number) {
            if (used[number] && to_palette_[number] >= 16) {
                throw std::runtime_error("cannot animate colour number " + std::to_string(number) +
                                         ": its colour is not among the sixteen");
            }
        }
    }

    // Whether other lies where this one does with the same colours, so that
    // their packed rows can be compared as they are.
    [[nodiscard]] bool lies_like(const Placed& other) const {
        return picture_->width_px() == other.picture_->width_px() &&
               picture_->height_px() == other.picture_->height_px() && left_ == other.left_ && top_ == other.top_ &&
               to_palette_ == other.to_palette_;
    }

    // The rows the picture covers on the screen, and their packed bytes.
    [[nodiscard]] int top() const { return top_; }
    [[nodiscard]] int left() const { return left_; }
    [[nodiscard]] int height_px() const { return picture_->height_px(); }
    [[nodiscard]] std::span<const std::uint8_t> packed_row(int y) const { return picture_->packed_row(y - top_); }

    // Row y of the screen, screen_width_px numbers, into out.
    void row(int y, std::uint8_t* out) const {
        const auto width = static_cast<std::size_t>(screen_width_px_);
        if (y < top_ || y >= top_ + picture_->height_px()) {
            std::fill_n(out, width, 0);
            return;
        }
        const auto left = static_cast<std::size_t>(left_);
        const auto picture_width = static_cast<std::size_t>(picture_->width_px());
        std::fill_n(out, left, 0);
        picture_->unpack_row(y - top_, out + left);
        for (std::size_t x = left; x < left + picture_width; ++x) out[x] = to_palette_[out[x]];
        std::fill_n(out + left + picture_width, width - left - picture_width, 0);
    }

private:
    SharedPicture picture_;
    int screen_width_px_;
    int left_;
    int top_;
    std::array<std::uint8_t, 16> to_palette_{};
};

namespace {

// Calls f(y, a_row, b_row) for the rows from_y to to_y of two screens of the
// given width.
template <typename Screen, typename F>
void for_each_row_pair(const Screen& a, const Screen& b, int width_px, int from_y, int to_y, F&& f) {
    std::vector<std::uint8_t> a_row(static_cast<std::size_t>(width_px));
    std::vector<std::uint8_t> b_row(static_cast<std::size_t>(width_px));
    for (int y = from_y; y < to_y; ++y) {
        a.row(y, a_row.data());
        b.row(y, b_row.data());
        f(y, a_row.data(), b_row.data());
    }
}

// A blink phase's boundary in hundredths of a second, rounded to the nearest.
std::int64_t ms_to_hundredths(std::uint64_t ms) { return static_cast<std::int64_t>((ms + 5) / 10); }

}  // namespace

ShowAnimation::ShowAnimation(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette,
                             MakeAnimationEncoder make_encoder)
    : width_px_(width_px),
      height_px_(height_px),
      palette_(palette),
      encoder_(make_encoder(AnimationScreen{width_px, height_px, palette})) {}

std::shared_ptr<const ShowAnimation::Placed> ShowAnimation::place(SharedPicture picture) const {
    return std::make_shared<const Placed>(std::move(picture), width_px_, height_px_, palette_);
}

vga::Rect ShowAnimation::changed_rectangle(const Placed& screen) const {
    int left = width_px_, right = -1, top = height_px_, bottom = -1;
    const auto widen = [&](int y, int first, int last) {
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    };
    if (screen.lies_like(*shown_)) {
        // The same place and colours (a blink phase, a page drawn on): only
        // the picture's rows can differ, compared two pixels a byte.
        for (int y = screen.top(); y < screen.top() + screen.height_px(); ++y) {
            const vga::ChangedSpan span = vga::changed_packed_span(shown_->packed_row(y), screen.packed_row(y));
            if (!span.empty()) widen(y, screen.left() + span.first, screen.left() + span.last - 1);
        }
    } else {
        for_each_row_pair(screen, *shown_, width_px_, 0, height_px_,
                          [&](int y, const std::uint8_t* after, const std::uint8_t* before) {
                              const vga::ChangedSpan span = vga::changed_span(before, after, width_px_);
                              if (!span.empty()) widen(y, span.first, span.last - 1);
                          });
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

EncodedFrame ShowAnimation::frame_to(const Placed& screen, vga::Rect changed, bool first) const {
    const ScreenRows after = [&](int y, std::uint8_t* out) { screen.row(y, out); };
    const ScreenRows before = [&](int y, std::uint8_t* out) { shown_->row(y, out); };
    return encoder_->encode(after, first ? nullptr : &before, changed);
}

bool ShowAnimation::returns_to_before_held(const Placed& screen) const {
    if (!held_ || !held_->before) return false;
    // A frame split into several for its length is put back by its last
    // piece only, which covers one pixel: such a frame is never put back.
    if (held_->duration_hundredths > encoder_->max_delay_hundredths()) return false;
    const Placed& before = *held_->before;
    // A blink phase turning back is the very screen shown before.
    if (&before == &screen) return true;
    if (screen.lies_like(before)) {
        for (int y = screen.top(); y < screen.top() + screen.height_px(); ++y) {
            if (!vga::changed_packed_span(before.packed_row(y), screen.packed_row(y)).empty()) return false;
        }
        return true;
    }
    bool same = true;
    for_each_row_pair(screen, before, width_px_, 0, height_px_,
                      [&](int, const std::uint8_t* a, const std::uint8_t* b) {
                          same = same && vga::changed_span(b, a, width_px_).empty();
                      });
    return same;
}

EncodedFrame ShowAnimation::unchanged_pixel(int x, int y) const {
    const ScreenRows shown = [&](int row_y, std::uint8_t* out) { shown_->row(row_y, out); };
    return encoder_->encode(shown, nullptr, {x, y, 1, 1});
}

void ShowAnimation::add(SharedPicture picture, std::int64_t duration_hundredths) {
    show(place(std::move(picture)), duration_hundredths, false);
}

void ShowAnimation::show(const std::shared_ptr<const Placed>& screen, std::int64_t duration_hundredths,
                         bool may_turn_back) {
    const bool first = !held_;
    const vga::Rect changed = first ? vga::Rect{0, 0, width_px_, height_px_} : changed_rectangle(*screen);
    if (changed.width_px == 0) {
        held_->duration_hundredths += std::max<std::int64_t>(duration_hundredths, 0);
        return;
    }
    if (duration_hundredths <= 0) return;
    if (returns_to_before_held(*screen)) {
        // The player puts the held frame's rectangle back; what follows
        // draws one pixel in the colour it then has, to last the duration.
        held_->disposal = FrameDisposal::restore_previous;
        put_held();
        const vga::Rect area = held_->image.area;
        shown_ = screen;
        held_ = Held{unchanged_pixel(area.x, area.y), duration_hundredths, FrameDisposal::keep, nullptr};
        return;
    }
    // The frame held before is encoded and let go first.
    std::shared_ptr<const Placed> before;
    if (!first) {
        put_held();
        held_.reset();
        if (may_turn_back) before = shown_;
    }
    EncodedFrame image = frame_to(*screen, changed, first);
    shown_ = screen;
    held_ = Held{std::move(image), duration_hundredths, FrameDisposal::keep, std::move(before)};
}

void ShowAnimation::put_held() {
    const std::int64_t max_delay = encoder_->max_delay_hundredths();
    std::int64_t left = held_->duration_hundredths;
    encoder_->put(held_->image, std::min(left, max_delay), held_->disposal);
    // The rest of a long frame: one pixel set to the colour it already has.
    if (left > max_delay) {
        const EncodedFrame rest = unchanged_pixel(held_->image.area.x, held_->image.area.y);
        for (left -= max_delay; left > 0; left -= max_delay) {
            encoder_->put(rest, std::min(left, max_delay), FrameDisposal::keep);
        }
    }
}

void ShowAnimation::add_blinking(SharedPicture visible, SharedPicture hidden, std::int64_t duration_hundredths) {
    const std::shared_ptr<const Placed> screens[2] = {place(std::move(hidden)), place(std::move(visible))};
    std::uint64_t elapsed_ms = 0;
    std::int64_t shown_hundredths = 0;
    bool phase_visible = true;
    while (shown_hundredths < duration_hundredths) {
        elapsed_ms += vga::ms_to_next_blink(elapsed_ms);
        const std::int64_t phase_end = std::min(ms_to_hundredths(elapsed_ms), duration_hundredths);
        show(screens[phase_visible ? 1 : 0], phase_end - shown_hundredths, true);
        shown_hundredths = phase_end;
        phase_visible = !phase_visible;
    }
}

std::vector<std::uint8_t> ShowAnimation::finish(SharedPicture picture, std::int64_t hold_hundredths) {
    const std::shared_ptr<const Placed> screen = place(std::move(picture));
    if (!held_ || changed_rectangle(*screen).width_px != 0) {
        show(screen, std::max<std::int64_t>(hold_hundredths, 1), false);
    }
    put_held();
    return encoder_->finish();
}

}  // namespace torveld::recording
