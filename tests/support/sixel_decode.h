// Sixels read back into pixels by libsixel's own decoder, for the tests that
// take a picture out of what a terminal was sent.
#pragma once

#include <sixel.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/vga/image.h"

namespace torveld::test {

// The picture of one DCS sixel string, each register as libsixel reads it
// back from its percentages.
inline vga::RgbImage decode_sixels(std::string_view dcs) {
    std::string bytes(dcs);
    unsigned char* indices = nullptr;
    unsigned char* palette = nullptr;
    int width = 0;
    int height = 0;
    int colours = 0;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &indices, &width, &height, &palette,
                                                &colours, nullptr);
    if (SIXEL_FAILED(status)) throw std::runtime_error("libsixel cannot decode the sixels");
    vga::RgbImage image;
    image.width_px = width;
    image.height_px = height;
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* c = palette + 3 * indices[i];
        image.pixels.push_back({c[0], c[1], c[2]});
    }
    std::free(indices);
    std::free(palette);
    return image;
}

}  // namespace torveld::test
