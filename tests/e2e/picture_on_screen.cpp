// Finds the show's picture in a screenshot of a terminal window and tells
// whether it is one of the recorded pictures.
//
//   picture_on_screen SCREENSHOT.png RRGGBB TOLERANCE[,any] EXPECTED.png...
//
// The picture is the bounding box of the pixels that are not the terminal's
// background RRGGBB (hexadecimal). It must have the 4:3 shape, and equal an
// expected picture scaled to its size, each channel within TOLERANCE (sixel
// colours are whole percentages), by coverage as the terminal back end and
// the window scale it: nearest along a whole scale, blended across a split
// pixel, averaged where smaller. With ",any" the blended pixels (those of a
// colour the recording does not hold, which a terminal of few colours shows
// as its nearest) are not compared, only counted; every other pixel is. Prints the box and the first expected picture
// that matches, exit status 0; 1 when none does, 2 for a bad command line or
// a file that cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <vector>
#include <string>

#include "scaling/coverage_scale.h"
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

// The expected picture scaled to w x h by coverage.
RgbImage covered(const RgbImage& expected, int w, int h) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    scaling::scale_covering(indexed(expected), {w, h}, {0, 0, w, h}, words.data(), static_cast<std::size_t>(w));
    RgbImage out{w, h, {}};
    for (const std::uint32_t c : words) {
        out.pixels.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                              static_cast<std::uint8_t>(c)});
    }
    return out;
}

// The number of pixels of the box that differ from the expected picture
// scaled to it by more than the tolerance in some channel.
// The first pixel that differs: where, what the screen shows, what was expected.
struct Difference {
    int x = 0, y = 0;
    Rgb seen, expected;
};

long differences(const RgbImage& shot, const Box& b, const RgbImage& recorded, int tolerance, bool any_blend,
                 Difference& first, long& blended) {
    const int w = b.x1 - b.x0;
    const int h = b.y1 - b.y0;
    const RgbImage expected = covered(recorded, w, h);
    const torveld::vga::IndexedImage as_indexed = indexed(recorded);
    const std::vector<Rgb> own(as_indexed.palette.begin(), as_indexed.palette.end());
    long count = 0;
    blended = 0;
    first = {};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb s = shot.pixels[static_cast<std::size_t>((b.y0 + y) * shot.width_px + b.x0 + x)];
            const Rgb e = expected.pixels[static_cast<std::size_t>(y * w + x)];
            if (any_blend && std::find(own.begin(), own.end(), e) == own.end()) {
                ++blended;
                continue;
            }
            if (std::abs(s.r - e.r) > tolerance || std::abs(s.g - e.g) > tolerance || std::abs(s.b - e.b) > tolerance) {
                if (count == 0) first = {x, y, s, e};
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
        const std::string tolerance_text = argv[3];
        const int tolerance = std::stoi(tolerance_text);
        const bool any_blend = tolerance_text.ends_with(",any");
        const Box b = picture_box(shot, background);
        const int w = b.x1 - b.x0;
        const int h = b.y1 - b.y0;
        std::cout << "picture " << w << "x" << h << " at " << b.x0 << "," << b.y0 << "\n";
        if (w <= 0 || h <= 0 || std::abs(w * 3 - h * 4) > 4) return 1;
        for (int i = 4; i < argc; ++i) {
            Difference first;
            long blended = 0;
            const long d =
                differences(shot, b, torveld::image_tool::read_png_file(argv[i]), tolerance, any_blend, first, blended);
            if (d == 0) {
                if (any_blend) std::cout << blended << " blended pixels not compared\n";
                std::cout << "matches " << argv[i] << "\n";
                return 0;
            }
            const auto hex = [](Rgb c) {
                char text[8];
                std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
                return std::string(text);
            };
            std::cout << d << " pixels differ from " << argv[i] << ", the first at " << first.x << "," << first.y
                      << ": " << hex(first.seen) << " for " << hex(first.expected) << "\n";
        }
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "picture_on_screen: " << e.what() << "\n";
        return 2;
    }
}
