#include "recording/packed_picture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "scaling/nearest_scale.h"
#include "pc/vga/rasterise.h"

namespace torveld::recording {

PackedPicture::PackedPicture(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette)
    : width_px_(width_px),
      height_px_(height_px),
      row_bytes_((static_cast<std::size_t>(width_px) + 1) / 2),
      palette_(palette),
      bytes_(row_bytes_ * static_cast<std::size_t>(height_px), 0) {}

PackedPicture::PackedPicture(const vga::IndexedImage& picture)
    : PackedPicture(std::max(picture.width_px, 0), std::max(picture.height_px, 0), picture.palette) {
    const auto width = static_cast<std::size_t>(width_px_);
    if (width_px_ == 0 || height_px_ == 0 || picture.pixels.size() != width * static_cast<std::size_t>(height_px_)) {
        throw std::runtime_error("cannot keep a picture whose pixels do not fill its size");
    }
    for (const std::uint8_t number : picture.pixels) {
        if (number >= 16) {
            throw std::runtime_error("cannot keep colour number " + std::to_string(number) +
                                     ", beyond the 16-colour palette");
        }
    }
    for (int y = 0; y < height_px_; ++y) pack_row(y, picture.pixels.data() + static_cast<std::size_t>(y) * width);
}

PackedPicture::PackedPicture(const platform::Frame& frame, bool blink_visible)
    : PackedPicture(vga::picture_size(frame).width_px, vga::picture_size(frame).height_px, frame.palette) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width_px_));
    for (int y = 0; y < height_px_; ++y) {
        vga::render_row(frame, y, blink_visible, row);
        pack_row(y, row.data());
    }
}

PackedPicture PackedPicture::scaled(const PackedPicture& source, int width_px, int height_px) {
    PackedPicture picture(width_px, height_px, source.palette_);
    const std::vector<int> columns = scaling::nearest_sources(source.width_px_, width_px);
    const std::vector<int> rows = scaling::nearest_sources(source.height_px_, height_px);
    std::vector<std::uint8_t> source_row(static_cast<std::size_t>(source.width_px_));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width_px));
    int unpacked = -1;
    for (int y = 0; y < height_px; ++y) {
        const int from = rows[static_cast<std::size_t>(y)];
        if (from == unpacked) {
            // The row above repeats: its packed bytes as they are.
            std::copy_n(picture.bytes_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - 1) * picture.row_bytes_),
                        picture.row_bytes_,
                        picture.bytes_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * picture.row_bytes_));
            continue;
        }
        source.unpack_row(from, source_row.data());
        unpacked = from;
        for (std::size_t x = 0; x < row.size(); ++x) row[x] = source_row[static_cast<std::size_t>(columns[x])];
        picture.pack_row(y, row.data());
    }
    return picture;
}

void PackedPicture::pack_row(int y, const std::uint8_t* numbers) {
    std::uint8_t* out = bytes_.data() + static_cast<std::size_t>(y) * row_bytes_;
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_px_); ++x) {
        out[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? numbers[x] << 4 : numbers[x]);
    }
}

std::span<const std::uint8_t> PackedPicture::packed_row(int y) const {
    return std::span(bytes_).subspan(static_cast<std::size_t>(y) * row_bytes_, row_bytes_);
}

void PackedPicture::unpack_row(int y, std::uint8_t* out) const {
    const std::uint8_t* row = bytes_.data() + static_cast<std::size_t>(y) * row_bytes_;
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_px_); ++x) {
        out[x] = static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    }
}

}  // namespace torveld::recording
