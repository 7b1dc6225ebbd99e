#include "recording/show_animation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/vga/blink_clock.h"

namespace torveld::recording {

namespace {

using codecs::GifFrame;
using vga::IndexedImage;

// The smallest rectangle holding every pixel in which two screens of the
// same size differ; width 0 when they are the same.
vga::Rect changed_rectangle(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                            int width_px, int height_px) {
    int left = width_px, right = -1, top = height_px, bottom = -1;
    for (int y = 0; y < height_px; ++y) {
        const std::uint8_t* a = before.data() + static_cast<std::ptrdiff_t>(y) * width_px;
        const std::uint8_t* b = after.data() + static_cast<std::ptrdiff_t>(y) * width_px;
        if (std::memcmp(a, b, static_cast<std::size_t>(width_px)) == 0) continue;
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = width_px - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The rectangle r of screen, copied onto the canvas and cut out as a frame.
GifFrame take_rectangle(std::vector<std::uint8_t>& canvas, const std::vector<std::uint8_t>& screen,
                        int canvas_width_px, vga::Rect r) {
    GifFrame frame{r, {}, 0};
    frame.pixels.reserve(static_cast<std::size_t>(r.width_px) * static_cast<std::size_t>(r.height_px));
    for (int y = r.y; y < r.y + r.height_px; ++y) {
        const auto offset = static_cast<std::ptrdiff_t>(y) * canvas_width_px + r.x;
        std::copy_n(screen.begin() + offset, r.width_px, canvas.begin() + offset);
        frame.pixels.insert(frame.pixels.end(), screen.begin() + offset, screen.begin() + offset + r.width_px);
    }
    return frame;
}

// A blink phase's boundary in hundredths of a second, rounded to the nearest.
std::int64_t ms_to_hundredths(std::uint64_t ms) { return static_cast<std::int64_t>((ms + 5) / 10); }

}  // namespace

ShowAnimation::ShowAnimation(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette)
    : width_px_(width_px),
      height_px_(height_px),
      palette_(palette),
      canvas_(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px), 0) {}

std::vector<std::uint8_t> ShowAnimation::compose(const IndexedImage& picture) const {
    const auto picture_size_px =
        static_cast<std::size_t>(picture.width_px) * static_cast<std::size_t>(picture.height_px);
    if (picture.width_px <= 0 || picture.height_px <= 0 || picture.pixels.size() != picture_size_px) {
        throw std::runtime_error("cannot animate a picture whose pixels do not fill its size");
    }
    if (picture.width_px > width_px_ || picture.height_px > height_px_) {
        throw std::runtime_error("cannot animate a " + std::to_string(picture.width_px) + " x " +
                                 std::to_string(picture.height_px) + " picture on a " + std::to_string(width_px_) +
                                 " x " + std::to_string(height_px_) + " screen");
    }
    // Each of the picture's colour numbers as the palette's number of the same
    // colour; 16 where the palette lacks it.
    std::array<std::uint8_t, 16> to_palette{};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto found = std::find(palette_.begin(), palette_.end(), picture.palette[i]);
        to_palette[i] = static_cast<std::uint8_t>(found - palette_.begin());
    }
    std::vector<std::uint8_t> screen(canvas_.size(), 0);
    const int left = (width_px_ - picture.width_px) / 2;
    const int top = (height_px_ - picture.height_px) / 2;
    for (int y = 0; y < picture.height_px; ++y) {
        for (int x = 0; x < picture.width_px; ++x) {
            const std::uint8_t number =
                picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width_px) +
                               static_cast<std::size_t>(x)];
            const std::uint8_t colour = number < 16 ? to_palette[number] : 16;
            if (colour >= 16) {
                throw std::runtime_error("cannot animate colour number " + std::to_string(number) +
                                         ": its colour is not among the sixteen");
            }
            screen[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width_px_) +
                   static_cast<std::size_t>(left + x)] = colour;
        }
    }
    return screen;
}

void ShowAnimation::add(const IndexedImage& picture, std::int64_t duration_hundredths) {
    show(compose(picture), duration_hundredths);
}

void ShowAnimation::show(const std::vector<std::uint8_t>& screen, std::int64_t duration_hundredths) {
    // The first frame covers the whole screen: outside it, players show
    // nothing at all rather than the background colour.
    const vga::Rect changed = frames_.empty() ? vga::Rect{0, 0, width_px_, height_px_}
                                              : changed_rectangle(canvas_, screen, width_px_, height_px_);
    if (changed.width_px == 0) {
        frames_.back().duration_hundredths += std::max<std::int64_t>(duration_hundredths, 0);
        return;
    }
    if (duration_hundredths <= 0) return;
    frames_.push_back({take_rectangle(canvas_, screen, width_px_, changed), duration_hundredths});
}

void ShowAnimation::add_blinking(const IndexedImage& visible, const IndexedImage& hidden,
                                 std::int64_t duration_hundredths) {
    // Each phase composed once for all its turns.
    const std::vector<std::uint8_t> screens[2] = {compose(hidden), compose(visible)};
    std::uint64_t elapsed_ms = 0;
    std::int64_t shown_hundredths = 0;
    bool phase_visible = true;
    while (shown_hundredths < duration_hundredths) {
        elapsed_ms += vga::ms_to_next_blink(elapsed_ms);
        const std::int64_t phase_end = std::min(ms_to_hundredths(elapsed_ms), duration_hundredths);
        show(screens[phase_visible ? 1 : 0], phase_end - shown_hundredths);
        shown_hundredths = phase_end;
        phase_visible = !phase_visible;
    }
}

void ShowAnimation::finish(const IndexedImage& picture, std::int64_t hold_hundredths) {
    const std::vector<std::uint8_t> screen = compose(picture);
    if (!frames_.empty() && screen == canvas_) return;
    show(screen, std::max<std::int64_t>(hold_hundredths, 1));
}

codecs::GifAnimation ShowAnimation::animation() const {
    codecs::GifAnimation gif;
    gif.width_px = width_px_;
    gif.height_px = height_px_;
    gif.palette = palette_;
    for (const Frame& frame : frames_) {
        constexpr std::int64_t max_delay = codecs::gif_max_delay_hundredths;
        gif.frames.push_back(frame.rectangle);
        std::int64_t left = frame.duration_hundredths;
        gif.frames.back().delay_hundredths = static_cast<std::uint16_t>(std::min(left, max_delay));
        left -= max_delay;
        // The rest of a long frame: one pixel set to the colour it already has.
        for (; left > 0; left -= max_delay) {
            gif.frames.push_back({{frame.rectangle.area.x, frame.rectangle.area.y, 1, 1},
                                  {frame.rectangle.pixels.front()},
                                  static_cast<std::uint16_t>(std::min(left, max_delay))});
        }
    }
    return gif;
}

}  // namespace torveld::recording
