// PNG files for the image tool, the icon maker and the tests: a picture
// encoded and written whole, a file read and decoded. The codec itself works
// in memory only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "pc/vga/image.h"

namespace torveld::image_tool {

// Writes the picture as an 8-bit palette PNG through the one output file:
// whole or not at all, and never over anything but a regular file. Throws
// std::runtime_error naming the cause (and, for a failure of the file, the
// file) when it cannot.
void write_png_file(const std::filesystem::path& path, const vga::IndexedImage& picture);

// The most bytes a PNG of at most width x height pixels takes: its pixels in
// PNG's largest form (16-bit RGBA, 8 bytes a pixel, and a filter byte a row)
// stored without compression, doubled for interlacing and the chunks' framing,
// and 1 MiB for the chunks that carry no pixels (text, colour profiles).
std::uint64_t png_byte_bound(std::uint64_t width_px, std::uint64_t height_px);

// Called with the size a PNG's header gives, before any pixel is decoded;
// throws to refuse the picture.
using PngSizeCheck = std::function<void(std::uint32_t width_px, std::uint32_t height_px)>;

// Reads a PNG from a regular file, a pipe or a FIFO (waiting for its writer,
// as any reader of a FIFO does), at most max_bytes of it, and decodes it as
// 8-bit RGB once check (when given) has accepted its size. A device, a folder
// or a socket is refused before it is read, since a device need never end.
// Throws std::runtime_error "PATH: cannot open: ...", "PATH: not a regular
// file or a pipe", "PATH: more than N bytes, ...", "PATH: cannot read: ...",
// "PATH: cannot read PNG: ..." or what check throws.
vga::RgbImage read_png_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                            const PngSizeCheck& check = {});

// Any PNG of at most codecs::max_decoded_pixels, up to the bytes the largest
// such picture can take.
vga::RgbImage read_png_file(const std::filesystem::path& path);

}  // namespace torveld::image_tool
