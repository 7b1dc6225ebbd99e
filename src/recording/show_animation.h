// The show as one animation: each picture held for as long as the screen
// showed it, stored as the rectangle that changed since the picture before,
// ready for the GIF encoder.
//
// Every picture is placed in the middle of one logical screen, large enough
// for every mode, on colour 0 (black), as a monitor centres a mode smaller
// than its raster. The GIF format imposes two limits that are met here: a
// frame lasts at most 655.35 s, so a longer one is continued by frames that
// change nothing; and a frame of no duration is shown by browsers for a tenth
// of a second, so a picture that was on the screen for no time is left out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/codecs/gif.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::recording {

class ShowAnimation {
public:
    // palette: the global colour table; every picture's colours must be among
    // its sixteen.
    ShowAnimation(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette);

    // Shows picture for duration_hundredths after what came before. The
    // same picture again only lengthens the frame shown; a picture of no
    // duration is left out. Throws std::runtime_error for a picture whose
    // pixels do not fill its size, one larger than the logical screen, or one
    // with a colour that is not in the palette.
    void add(const vga::IndexedImage& picture, std::int64_t duration_hundredths);

    // Shows a screen with blinking characters for duration_hundredths,
    // turning between its two phases as the VGA times them, starting with the
    // visible one.
    void add_blinking(const vga::IndexedImage& visible, const vga::IndexedImage& hidden,
                      std::int64_t duration_hundredths);

    // The last picture, held for hold_hundredths (at least 1) unless it is
    // already what is shown: then nothing is added.
    void finish(const vga::IndexedImage& picture, std::int64_t hold_hundredths);

    // The frames so far, long ones split to the GIF's limit. Empty frames
    // while nothing has been shown.
    [[nodiscard]] codecs::GifAnimation animation() const;

private:
    struct Frame {
        codecs::GifFrame rectangle;  // its delay unused
        std::int64_t duration_hundredths = 0;
    };

    // The picture in the middle of the logical screen, in palette numbers.
    [[nodiscard]] std::vector<std::uint8_t> compose(const vga::IndexedImage& picture) const;
    void show(const std::vector<std::uint8_t>& screen, std::int64_t duration_hundredths);

    int width_px_;
    int height_px_;
    std::array<platform::Rgb, 16> palette_;
    std::vector<std::uint8_t> canvas_;  // what the frames so far leave on the screen
    std::vector<Frame> frames_;
};

}  // namespace torveld::recording
