// PNG through libpng, in memory only: the screen encoded at its native size,
// and any PNG decoded as 8-bit RGB. Files are the callers' business.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pc/vga/geometry.h"
#include "pc/vga/image.h"

namespace torveld::codecs {

// The most pixels decode_png takes, so that a file claiming huge dimensions
// cannot make it allocate without bound.
inline constexpr std::uint64_t max_decoded_pixels = std::uint64_t{1} << 26;

// How hard the encoder works for fewer bytes. `quick` suits a picture that is
// sent as it is shown: a 4-bit PNG of the whole sixteen-colour palette, its
// rows unfiltered (which suits a picture of few colours best), through
// libpng's zlib. `smallest` suits a file that is kept: the palette cut to the
// colours the picture shows, at the bit depth that compresses best, through
// libdeflate's strongest level (some 30 to 60 ms for a 640 x 480 screen);
// every pixel shows the same colour either way.
enum class PngCompression { quick, smallest };

// A palette PNG of the image's sixteen colours, as `compression` makes it.
// Throws std::runtime_error
// naming the cause when the image cannot be encoded: its pixels do not fill
// its size, a colour number is beyond the palette, or libpng fails (memory
// running out inside it: "cannot write PNG: out of memory").
std::vector<std::uint8_t> encode_png(const vga::IndexedImage& image,
                                     PngCompression compression = PngCompression::quick);

// Gives row y of a 4-bit picture as a PNG holds it: (width + 1) / 2 bytes,
// two pixels a byte, the left one in the high half. The span lasts until the
// next call.
using PngPackedRows = std::function<std::span<const std::uint8_t>(int y)>;

// The same PNG, of a picture whose rows come packed. Throws
// std::runtime_error for a size of no pixels, a row of the wrong length, or
// libpng failing.
std::vector<std::uint8_t> encode_png(vga::Size size, const std::array<platform::Rgb, 16>& palette,
                                     const PngPackedRows& rows, PngCompression compression = PngCompression::quick);

// Any PNG of at most max_decoded_pixels as 8-bit RGB, alpha dropped onto
// black. Throws std::runtime_error "cannot read PNG: " and the cause when the
// bytes are no PNG, are cut short, or hold too many pixels.
vga::RgbImage decode_png(std::span<const std::uint8_t> bytes);

}  // namespace torveld::codecs
