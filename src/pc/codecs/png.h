// PNG through libpng, in memory only: the screen encoded at its native size,
// and any PNG decoded as 8-bit RGB. Files are the callers' business.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/vga/image.h"

namespace torveld::codecs {

// The most pixels decode_png takes, so that a file claiming huge dimensions
// cannot make it allocate without bound.
inline constexpr std::uint64_t max_decoded_pixels = std::uint64_t{1} << 26;

// An 8-bit palette PNG. Throws std::runtime_error naming the cause when the
// image cannot be encoded: its pixels do not fill its size, a colour number
// is beyond the palette, or libpng fails.
std::vector<std::uint8_t> encode_png(const vga::IndexedImage& image);

// Any PNG of at most max_decoded_pixels as 8-bit RGB, alpha dropped onto
// black. Throws std::runtime_error "cannot read PNG: " and the cause when the
// bytes are no PNG, are cut short, or hold too many pixels.
vga::RgbImage decode_png(std::span<const std::uint8_t> bytes);

}  // namespace torveld::codecs
