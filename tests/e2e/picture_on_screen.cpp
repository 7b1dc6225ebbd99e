// Finds the show's picture in a screenshot of a terminal window and tells
// whether it is one of the recorded pictures.
//
//   picture_on_screen SCREENSHOT.png RRGGBB TOLERANCE EXPECTED.png...
//
// The picture is the bounding box of the pixels that are not the terminal's
// background RRGGBB (hexadecimal). It must have the 4:3 shape, and equal an
// expected picture scaled to its size, each channel within TOLERANCE (sixel
// colours are whole percentages): by nearest sampling where the box is at
// least the picture's size, by area averages where it is smaller, as the
// terminal back end scales it. Prints the box and the first expected picture
// that matches, exit status 0; 1 when none does, 2 for a bad command line or
// a file that cannot be read.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <vector>
#include <string>

#include "scaling/area_average_scale.h"
#include "scaling/nearest_scale.h"
#include "png_file.h"

namespace {

using torveld::platform::Rgb;
using torveld::vga::RgbImage;
namespace scaling = torveld::scaling;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the end
};

Box picture_box(const RgbImage& shot, Rgb background) {
    Box b{shot.width_px, shot.height_px, 0, 0};
    for (int y = 0; y < shot.height_px; ++y) {
        for (int x = 0; x < shot.width_px; ++x) {
            if (shot.pixels[static_cast<std::size_t>(y * shot.width_px + x)] == background) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    }
    return b;
}

// A recorded picture (at most sixteen colours) as colour numbers.
torveld::vga::IndexedImage indexed(const RgbImage& image) {
    torveld::vga::IndexedImage out;
    out.width_px = image.width_px;
    out.height_px = image.height_px;
    std::size_t colours = 0;
    for (const Rgb c : image.pixels) {
        const auto known = std::find(out.palette.begin(), out.palette.begin() + static_cast<std::ptrdiff_t>(colours), c);
        if (known == out.palette.begin() + static_cast<std::ptrdiff_t>(colours)) {
            if (colours == out.palette.size()) throw std::runtime_error("a recorded picture of more than 16 colours");
            out.palette[colours++] = c;
        }
        out.pixels.push_back(static_cast<std::uint8_t>(
            std::find(out.palette.begin(), out.palette.end(), c) - out.palette.begin()));
    }
    return out;
}

// The expected picture scaled to w x h by area averages.
RgbImage averaged(const RgbImage& expected, int w, int h) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    scaling::scale_area_average(indexed(expected), {w, h}, words.data(), static_cast<std::size_t>(w));
    RgbImage out{w, h, {}};
    for (const std::uint32_t c : words) {
        out.pixels.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                              static_cast<std::uint8_t>(c)});
    }
    return out;
}

// The number of pixels of the box that differ from the expected picture
// scaled to it by more than the tolerance in some channel.
long differences(const RgbImage& shot, const Box& b, const RgbImage& recorded, int tolerance) {
    const int w = b.x1 - b.x0;
    const int h = b.y1 - b.y0;
    const bool smaller = w < recorded.width_px || h < recorded.height_px;
    const RgbImage expected = smaller ? averaged(recorded, w, h) : recorded;
    const auto columns = scaling::nearest_sources(expected.width_px, w);
    const auto rows = scaling::nearest_sources(expected.height_px, h);
    long count = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb s = shot.pixels[static_cast<std::size_t>((b.y0 + y) * shot.width_px + b.x0 + x)];
            const Rgb e = expected.pixels[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)] * expected.width_px +
                                                                   columns[static_cast<std::size_t>(x)])];
            if (std::abs(s.r - e.r) > tolerance || std::abs(s.g - e.g) > tolerance || std::abs(s.b - e.b) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: picture_on_screen SCREENSHOT.png RRGGBB TOLERANCE EXPECTED.png...\n";
        return 2;
    }
    try {
        const RgbImage shot = torveld::image_tool::read_png_file(argv[1]);
        const unsigned long hex = std::stoul(argv[2], nullptr, 16);
        const Rgb background{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                             static_cast<std::uint8_t>(hex)};
        const int tolerance = std::stoi(argv[3]);
        const Box b = picture_box(shot, background);
        const int w = b.x1 - b.x0;
        const int h = b.y1 - b.y0;
        std::cout << "picture " << w << "x" << h << " at " << b.x0 << "," << b.y0 << "\n";
        if (w <= 0 || h <= 0 || std::abs(w * 3 - h * 4) > 4) return 1;
        for (int i = 4; i < argc; ++i) {
            const long d = differences(shot, b, torveld::image_tool::read_png_file(argv[i]), tolerance);
            if (d == 0) {
                std::cout << "matches " << argv[i] << "\n";
                return 0;
            }
            std::cout << d << " pixels differ from " << argv[i] << "\n";
        }
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "picture_on_screen: " << e.what() << "\n";
        return 2;
    }
}
