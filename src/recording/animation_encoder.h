// An animated output of the show, in one format. The planner (ShowAnimation)
// decides what each frame changes, how long it is shown and whether the player
// is to put it back; an encoder writes such frames in its format and says
// how long one frame may last there. A new animated format is an encoder of
// its own and its row in animation_formats.cpp (and its file's in
// recording_files.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pc/vga/geometry.h"
#include "platform/frame.h"

namespace torveld::recording {

// The animation's logical screen: every frame lies on it, in its colours.
struct AnimationScreen {
    int width_px = 0;
    int height_px = 0;
    std::array<platform::Rgb, 16> palette{};
};

// Gives row y of a screen (width_px colour numbers of the palette) into out.
using ScreenRows = std::function<void(int y, std::uint8_t* out)>;

// What becomes of a frame's rectangle when the next frame comes.
enum class FrameDisposal {
    keep,              // left in place
    restore_previous,  // put back as it was before the frame
};

// A frame encoded but not yet in the file: it takes its delay and disposal
// when it is put there, so it can be made before they are known.
struct EncodedFrame {
    vga::Rect area;
    // The colour number that draws nothing, leaving what earlier frames put
    // there; none when every pixel is drawn.
    std::optional<std::uint8_t> transparent;
    std::vector<std::uint8_t> bytes;  // as the encoder's format holds them
};

class AnimationEncoder {
public:
    virtual ~AnimationEncoder() = default;

    // The longest one frame can be shown.
    [[nodiscard]] virtual std::int64_t max_delay_hundredths() const = 0;

    // The frame that turns the screen `before` into `after` within area, in
    // the fewest bytes the encoder finds; without `before` (the first frame,
    // or a frame that must draw every pixel) every pixel of the area is drawn.
    // Nothing is put in the file.
    [[nodiscard]] virtual EncodedFrame encode(const ScreenRows& after, const ScreenRows* before,
                                              vga::Rect area) const = 0;

    // Appends an encoded frame, shown for delay_hundredths (1 to
    // max_delay_hundredths()).
    virtual void put(const EncodedFrame& frame, std::int64_t delay_hundredths, FrameDisposal disposal) = 0;

    // Ends the file and gives its bytes; the encoder then takes no frame.
    [[nodiscard]] virtual std::vector<std::uint8_t> finish() = 0;
};

// Makes an encoder for a screen. Throws std::runtime_error for a screen the
// format cannot hold.
using MakeAnimationEncoder = std::unique_ptr<AnimationEncoder> (*)(const AnimationScreen& screen);

}  // namespace torveld::recording
