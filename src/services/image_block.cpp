#include "services/image_block.h"

#include <algorithm>
#include <stdexcept>

namespace torveld {

std::vector<std::uint8_t> encode_image_block(const BlockPixels& picture) {
    const auto width = static_cast<std::size_t>(picture.width_px);
    const auto height = static_cast<std::size_t>(picture.height_px);
    const std::size_t plane_bytes = plane_row_bytes(width);
    std::vector<std::uint8_t> block(image_block_bytes(width, height), 0);
    write_word(block, 0, static_cast<std::uint16_t>(width));
    write_word(block, 2, static_cast<std::uint16_t>(height));
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = block.data() + image_block_header_bytes + y * bit_planes * plane_bytes;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t colour = picture.pixels[y * width + x];
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
            for (int plane = 0; plane < bit_planes; ++plane) {
                if ((colour >> plane) & 1) row[static_cast<std::size_t>(plane) * plane_bytes + x / 8] |= mask;
            }
        }
    }
    return block;
}

std::optional<BlockPixels> decode_image_block(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < image_block_header_bytes) return std::nullopt;
    BlockPixels picture;
    picture.width_px = read_word(bytes, 0);
    picture.height_px = read_word(bytes, 2);
    const auto width = static_cast<std::size_t>(picture.width_px);
    const auto height = static_cast<std::size_t>(picture.height_px);
    if (bytes.size() < image_block_bytes(width, height)) return std::nullopt;
    const std::size_t plane_bytes = plane_row_bytes(width);
    picture.pixels.resize(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes.data() + image_block_header_bytes + y * bit_planes * plane_bytes;
        for (std::size_t x = 0; x < width; ++x) picture.pixels[y * width + x] = row_pixel(row, plane_bytes, x);
    }
    return picture;
}

MemoryImageHeader read_memory_image_header(std::span<const std::uint8_t> bytes) {
    return MemoryImageHeader{bytes[0], read_word(bytes, 1), read_word(bytes, 3), read_word(bytes, 5)};
}

std::vector<std::uint8_t> make_memory_image_file(std::span<const std::uint8_t> image, std::uint16_t segment,
                                                 std::uint16_t offset) {
    if (image.size() > 0xFFFF) throw std::length_error("a memory image holds at most 65,535 bytes");
    std::vector<std::uint8_t> file(memory_image_header_bytes + image.size());
    file[0] = memory_image_signature;
    write_word(file, 1, segment);
    write_word(file, 3, offset);
    write_word(file, 5, static_cast<std::uint16_t>(image.size()));
    std::copy(image.begin(), image.end(), file.begin() + memory_image_header_bytes);
    return file;
}

}  // namespace torveld
