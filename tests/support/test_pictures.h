// Small pictures for the tests of scaling and of changed pixels: one of a
// single colour, and one of random colour numbers, in which every wrong row
// or column shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "pc/vga/colours.h"
#include "pc/vga/geometry.h"
#include "pc/vga/image.h"

namespace torveld::test {

// A picture of `width_px` x `height_px` pixels of colour number 0, in the
// default colours of mode 12.
inline vga::IndexedImage blank_picture(int width_px, int height_px) {
    vga::IndexedImage image;
    image.width_px = width_px;
    image.height_px = height_px;
    image.pixels.assign(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px), 0);
    image.palette = vga::default_palette(12);
    return image;
}

// A picture of random colour numbers from `seed`, in sixteen colours that
// all differ in each channel.
inline vga::IndexedImage noise_picture(vga::Size size, unsigned seed) {
    vga::IndexedImage image;
    image.width_px = size.width_px;
    image.height_px = size.height_px;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> colour(0, 15);
    image.pixels.resize(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    for (std::uint8_t& p : image.pixels) p = static_cast<std::uint8_t>(colour(random));
    for (int i = 0; i < 16; ++i) {
        image.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 16),
                                                      static_cast<std::uint8_t>(255 - i * 3),
                                                      static_cast<std::uint8_t>(i * 5)};
    }
    return image;
}

}  // namespace torveld::test
