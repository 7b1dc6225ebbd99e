// A screen and its drawing service on their own, for exact-pixel tests of the
// drawing primitives, and small ways to look at the pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "services/drawing.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld::test {

using Pixel = std::pair<int, int>;  // (x, y)

struct DrawingBench {
    explicit DrawingBench(int mode = 12, std::size_t queue_capacity = Drawing::fill_queue_capacity)
        : drawing(screen, failure, queue_capacity) {
        screen.set_screen_mode(mode);
    }

    [[nodiscard]] const ScreenState& state() const { return screen.state(); }
    [[nodiscard]] int pixel(int x, int y) const { return screen.state().pixel(x, y); }

    // Every pixel that is not colour 0, in row order.
    [[nodiscard]] std::vector<Pixel> lit() const {
        return lit_within(0, 0, state().info.width_px - 1, state().info.height_px - 1);
    }
    [[nodiscard]] std::vector<Pixel> lit_within(int left, int top, int right, int bottom) const {
        std::vector<Pixel> out;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (pixel(x, y) != 0) out.emplace_back(x, y);
            }
        }
        return out;
    }

    [[nodiscard]] int count(int colour) const {
        const auto& p = screen.state().contents.pixels;
        return static_cast<int>(std::count(p.begin(), p.end(), static_cast<std::uint8_t>(colour)));
    }

    RecordingFailure failure;
    Screen screen{failure};
    Drawing drawing;
};

// The pixels in row order, as lit() gives them.
inline std::vector<Pixel> sorted(std::vector<Pixel> pixels) {
    std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return pixels;
}

// The pixels of a rectangle, corners included, in row order.
inline std::vector<Pixel> rectangle(int left, int top, int right, int bottom) {
    std::vector<Pixel> out;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) out.emplace_back(x, y);
    }
    return out;
}

// How many pixels of the frame have each colour number.
inline std::array<int, 16> histogram(const platform::Frame& frame) {
    std::array<int, 16> counts{};
    for (const std::uint8_t p : frame.pixels) ++counts[p & 15];
    return counts;
}

}  // namespace torveld::test
