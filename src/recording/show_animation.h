// The show as one animation, its changes planned here and its frames written
// by an encoder of one format (animation_encoder.h): each picture held for as
// long as the screen showed it, encoded as it comes as the rectangle that
// changed since the picture before. A screen that turns back to what it was
// before the last frame (a blink phase ending) has that frame put back by the
// player ("restore to previous") and costs a frame of one pixel. Only the
// picture on the screen, the frame still being held (encoded) and the encoded
// bytes are kept, never the frames before nor a whole screen of pixels.
//
// Every picture is placed in the middle of one logical screen, large enough
// for every mode, on colour 0 (black), as a monitor centres a mode smaller
// than its raster. A frame longer than its format's longest is continued by
// frames that change nothing; a frame of no duration, which browsers show for
// a tenth of a second, is left out with the picture that was on the screen for
// no time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recording/animation_encoder.h"
#include "platform/frame.h"
#include "recording/packed_picture.h"

namespace torveld::recording {

class ShowAnimation {
public:
    // palette: the global colour table; every picture's colours must be among
    // its sixteen. make_encoder gives the format's encoder. Throws
    // std::runtime_error for a screen the format cannot hold.
    ShowAnimation(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette,
                  MakeAnimationEncoder make_encoder);

    // Shows picture for duration_hundredths after what came before. The
    // same picture again only lengthens the frame shown; a picture of no
    // duration is left out. Throws std::runtime_error for a picture larger
    // than the logical screen or with a colour that is not in the palette;
    // the animation is then as it was.
    void add(SharedPicture picture, std::int64_t duration_hundredths);

    // Shows a screen with blinking characters for duration_hundredths,
    // turning between its two phases as the VGA times them, starting with the
    // visible one.
    void add_blinking(SharedPicture visible, SharedPicture hidden, std::int64_t duration_hundredths);

    // Ends the animation with the last picture, held for hold_hundredths (at
    // least 1) unless it is already what is shown, and gives the file.
    // Nothing can be added afterwards.
    [[nodiscard]] std::vector<std::uint8_t> finish(SharedPicture picture, std::int64_t hold_hundredths);

private:
    class Placed;

    // The frame shown last, kept encoded until what follows tells how
    // long it lasts and whether the player is to put it back.
    struct Held {
        EncodedFrame image;
        std::int64_t duration_hundredths = 0;
        FrameDisposal disposal = FrameDisposal::keep;
        // The screen before it, kept only for a frame that the screen may
        // turn back from (a blink phase).
        std::shared_ptr<const Placed> before;
    };

    [[nodiscard]] std::shared_ptr<const Placed> place(SharedPicture picture) const;
    void show(const std::shared_ptr<const Placed>& screen, std::int64_t duration_hundredths, bool may_turn_back);
    // The smallest rectangle holding every pixel in which screen differs
    // from what is shown; width 0 when they are the same.
    [[nodiscard]] vga::Rect changed_rectangle(const Placed& screen) const;
    // The frame that turns what is shown into screen within the rectangle, as
    // the encoder stores it. The first frame draws every pixel.
    [[nodiscard]] EncodedFrame frame_to(const Placed& screen, vga::Rect changed, bool first) const;
    // Whether screen is what was shown before the held frame.
    [[nodiscard]] bool returns_to_before_held(const Placed& screen) const;
    // One pixel of the colour shown there, which changes nothing.
    [[nodiscard]] EncodedFrame unchanged_pixel(int x, int y) const;
    // Encodes the held frame, split to the format's longest delay.
    void put_held();

    int width_px_;
    int height_px_;
    std::array<platform::Rgb, 16> palette_;
    std::unique_ptr<AnimationEncoder> encoder_;
    std::shared_ptr<const Placed> shown_;  // what the frames so far leave on the screen
    std::optional<Held> held_;
};

}  // namespace torveld::recording
