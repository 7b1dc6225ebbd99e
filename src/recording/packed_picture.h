// A screen's picture kept at four bits a pixel while the recording waits to
// write it: half the memory of one byte a pixel, and the very rows a 4-bit
// PNG holds (two pixels a byte, the left one in the high half).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::recording {

class PackedPicture {
public:
    // Throws std::runtime_error for a picture whose pixels do not fill its
    // size, or with a colour number beyond the sixteen.
    explicit PackedPicture(const vga::IndexedImage& picture);

    // The screen as render_frame pictures it, taken a row at a time so that
    // it is never whole in memory at a byte a pixel. Throws
    // std::invalid_argument as render_frame does.
    PackedPicture(const platform::Frame& frame, bool blink_visible);

    // source scaled to width_px x height_px by nearest sampling: every pixel
    // one of the source's, rows and columns repeated where the scale is not
    // whole, never a colour between two (sharp). Each row is scaled once and
    // copied to the rows that repeat it.
    static PackedPicture scaled(const PackedPicture& source, int width_px, int height_px);

    [[nodiscard]] int width_px() const { return width_px_; }
    [[nodiscard]] int height_px() const { return height_px_; }
    [[nodiscard]] const std::array<platform::Rgb, 16>& palette() const { return palette_; }

    // Row y as it is kept: (width + 1) / 2 bytes.
    [[nodiscard]] std::span<const std::uint8_t> packed_row(int y) const;

    // Row y one colour number a byte: width_px numbers into out.
    void unpack_row(int y, std::uint8_t* out) const;

private:
    PackedPicture(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette);
    // Packs width_px colour numbers, each below 16, as row y.
    void pack_row(int y, const std::uint8_t* numbers);

    int width_px_;
    int height_px_;
    std::size_t row_bytes_;
    std::array<platform::Rgb, 16> palette_;
    std::vector<std::uint8_t> bytes_;
};

// A picture shared by the recording's parts that still need it: the file it
// is written to, and the animation while it is on the screen.
using SharedPicture = std::shared_ptr<const PackedPicture>;

}  // namespace torveld::recording
