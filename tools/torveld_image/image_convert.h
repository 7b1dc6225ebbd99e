// What torveld-image does, apart from its command line: reading and checking
// memory-image files, turning their blocks into mode-9 pictures and pictures
// into blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/vga/image.h"
#include "services/image_block.h"

namespace torveld::image_tool {

// A failure with a message for the user.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

// The screen a block is meant for and the buffer it passes through.
inline constexpr int screen_width_px = 640;
inline constexpr int screen_height_px = 350;
inline constexpr std::size_t image_buffer_bytes = 32'000;

struct MemoryImage {
    MemoryImageHeader header;
    std::vector<std::uint8_t> image;  // exactly header.length bytes
    std::uintmax_t file_bytes = 0;    // the whole file, header and anything after the image included
};

// Reads and checks a memory-image file: at least the 7-byte header, the
// signature 0xFD and all the image bytes the header gives.
MemoryImage read_memory_image(const std::filesystem::path& path);

// The image's ImageBlock; refuses an image too short for its block, or a
// block with no pixels.
BlockPixels block_of(const MemoryImage& file, const std::filesystem::path& path);

// The block as a picture in the colours of screen mode 9.
vga::IndexedImage to_mode9_picture(const BlockPixels& block);

// Each pixel as the nearest of the sixteen mode-9 colours; with dithering,
// the error of each choice is spread onto the pixels still to come
// (Floyd-Steinberg).
BlockPixels to_block_pixels(const vga::RgbImage& picture, bool dither);

// Refuses a picture larger than the screen or than the ImageBuffer can hold.
void check_fits(std::uint64_t width_px, std::uint64_t height_px, const std::filesystem::path& path);

// The header fields and the block's size, one item per line.
std::string describe(const MemoryImage& file);

}  // namespace torveld::image_tool
