#include "recording/gif_animation.h"

#include <algorithm>
#include <span>
#include <utility>

#include "codecs/gif.h"

namespace torveld::recording {

namespace {

class GifAnimation final : public AnimationEncoder {
public:
    explicit GifAnimation(const AnimationScreen& screen)
        : width_px_(screen.width_px), encoder_(codecs::GifHeader{screen.width_px, screen.height_px, screen.palette, true}) {}

    [[nodiscard]] std::int64_t max_delay_hundredths() const override { return codecs::gif_max_delay_hundredths; }

    [[nodiscard]] EncodedFrame encode(const ScreenRows& after, const ScreenRows* before, vga::Rect area) const override;

    void put(const EncodedFrame& frame, std::int64_t delay_hundredths, FrameDisposal disposal) override {
        encoder_.put(codecs::GifImage{frame.area, frame.transparent, frame.bytes},
                     static_cast<std::uint16_t>(delay_hundredths),
                     disposal == FrameDisposal::restore_previous ? codecs::GifDisposal::restore_previous
                                                                 : codecs::GifDisposal::keep);
    }

    [[nodiscard]] std::vector<std::uint8_t> finish() override { return encoder_.finish(); }

private:
    [[nodiscard]] EncodedFrame compress(vga::Rect area, std::optional<std::uint8_t> transparent,
                                        const codecs::GifRows& rows) const {
        codecs::GifImage image = encoder_.compress(area, transparent, rows);
        return {image.area, image.transparent, std::move(image.bytes)};
    }

    int width_px_;
    codecs::GifEncoder encoder_;
};

EncodedFrame GifAnimation::encode(const ScreenRows& after, const ScreenRows* before, vga::Rect area) const {
    const auto left = static_cast<std::size_t>(area.x);
    const auto width = static_cast<std::size_t>(area.width_px);
    std::vector<std::uint8_t> after_row(static_cast<std::size_t>(width_px_));
    std::vector<std::uint8_t> before_row(static_cast<std::size_t>(width_px_));
    EncodedFrame best = compress(area, std::nullopt, [&](int y, std::span<std::uint8_t> row) {
        after(area.y + y, after_row.data());
        std::copy_n(after_row.begin() + static_cast<std::ptrdiff_t>(left), width, row.begin());
    });
    // A frame over nothing (the first covers the whole screen: outside it,
    // players show nothing at all rather than the background colour).
    if (before == nullptr) return best;

    // A colour number that no pixel that changes takes can stand for "as it
    // was"; none is free when all sixteen are taken.
    unsigned taken = 0;
    for (int y = area.y; y < area.y + area.height_px; ++y) {
        after(y, after_row.data());
        (*before)(y, before_row.data());
        for (std::size_t x = left; x < left + width; ++x) {
            if (before_row[x] != after_row[x]) taken |= 1u << after_row[x];
        }
    }
    std::uint8_t as_it_was = 0;
    while (as_it_was < 16 && (taken & 1u << as_it_was) != 0) ++as_it_was;
    if (as_it_was == 16) return best;

    // The other ways, each tried in turn: every pixel that stays as it was
    // left transparent, which makes long runs of one number where little
    // changes; or a pixel that stays goes on the run of the pixel before it
    // where it has that run's colour, and is transparent elsewhere, so that a
    // glyph's background beside the glyph's pixels that turn to it is one run.
    for (const bool extend_runs : {false, true}) {
        std::uint8_t previous = as_it_was;
        EncodedFrame trial = compress(area, as_it_was, [&](int y, std::span<std::uint8_t> row) {
            after(area.y + y, after_row.data());
            (*before)(area.y + y, before_row.data());
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t now = after_row[left + x];
                const bool stays = before_row[left + x] == now;
                previous = !stays || (extend_runs && now == previous) ? now : as_it_was;
                row[x] = previous;
            }
        });
        if (trial.bytes.size() < best.bytes.size()) best = std::move(trial);
    }
    return best;
}

}  // namespace

std::unique_ptr<AnimationEncoder> make_gif_animation(const AnimationScreen& screen) {
    return std::make_unique<GifAnimation>(screen);
}

}  // namespace torveld::recording
