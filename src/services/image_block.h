// The two byte layouts of pictures kept outside the screen: the ImageBlock (a
// rectangle of pixels in the four bit planes of the 16-colour screens) and the
// MemoryImageFile (a 7-byte header and the bytes to place in memory). Every
// number is an unsigned 16-bit word stored low byte first.
//
// An ImageBlock of width w and height h:
//   bytes 0-1  width w in pixels
//   bytes 2-3  height h in rows
//   then h rows, top to bottom; each row is four plane-rows, planes 0 to 3;
//   each plane-row is ceil(w / 8) bytes, pixel i in bit 7 - (i mod 8) of byte
//   i div 8. A pixel's colour is b0 + 2 b1 + 4 b2 + 8 b3, bk its bit in plane
//   k. The unused low bits of a plane-row's last byte are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace torveld {

inline constexpr std::size_t image_block_header_bytes = 4;
inline constexpr int bit_planes = 4;

// Bytes in one plane-row of a block width_px pixels wide.
constexpr std::size_t plane_row_bytes(std::size_t width_px) { return (width_px + 7) / 8; }

// Bytes that a block of width_px by height_px occupies, its header included.
constexpr std::size_t image_block_bytes(std::size_t width_px, std::size_t height_px) {
    return image_block_header_bytes + height_px * bit_planes * plane_row_bytes(width_px);
}

constexpr std::uint16_t read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

constexpr void write_word(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The colour of pixel i of a block row, from the row's four plane-rows
// (row_bytes = 4 plane-rows of plane_bytes each).
inline std::uint8_t row_pixel(const std::uint8_t* row_bytes, std::size_t plane_bytes, std::size_t i) {
    const auto mask = static_cast<std::uint8_t>(0x80 >> (i % 8));
    std::uint8_t colour = 0;
    for (int plane = 0; plane < bit_planes; ++plane) {
        if ((row_bytes[static_cast<std::size_t>(plane) * plane_bytes + i / 8] & mask) != 0) {
            colour = static_cast<std::uint8_t>(colour | (1u << plane));
        }
    }
    return colour;
}

// A rectangle of colour numbers 0-15, row by row.
struct BlockPixels {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;
    [[nodiscard]] std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px) + static_cast<std::size_t>(x)];
    }
};

// The block that holds the pixels (only their low four bits count); the unused
// bits of each plane-row are 0. Width and height are 0 to 65,535.
std::vector<std::uint8_t> encode_image_block(const BlockPixels& picture);

// The pixels of the block at the start of bytes, or nullopt when bytes hold
// fewer than the block's header asks for.
std::optional<BlockPixels> decode_image_block(std::span<const std::uint8_t> bytes);

inline constexpr std::uint8_t memory_image_signature = 0xFD;
inline constexpr std::size_t memory_image_header_bytes = 7;

struct MemoryImageHeader {
    std::uint8_t signature = memory_image_signature;
    std::uint16_t segment = 0;  // where the image goes when no offset is given: meaningless here
    std::uint16_t offset = 0;
    std::uint16_t length = 0;   // image bytes after the header
};

// The header at the start of bytes, which hold at least 7.
MemoryImageHeader read_memory_image_header(std::span<const std::uint8_t> bytes);

// A whole MemoryImageFile holding image, which is at most 65,535 bytes.
std::vector<std::uint8_t> make_memory_image_file(std::span<const std::uint8_t> image, std::uint16_t segment = 0,
                                                 std::uint16_t offset = 0);

}  // namespace torveld
