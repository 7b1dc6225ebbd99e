#include "scaling/area_average_scale.h"

#include <algorithm>
#include <array>

#include "scaling/nearest_scale.h"

namespace torveld::scaling {

namespace {

// The per-channel sums of one window row before the horizontal pass: for
// each picture column, the colours of the rows under the window row, each
// weighted by its vertical weight.
struct ColumnSums {
    std::vector<std::uint64_t> r, g, b;
    explicit ColumnSums(std::size_t n) : r(n), g(n), b(n) {}
};

}  // namespace

AxisTaps area_taps(int source_px, int destination_px) {
    AxisTaps taps;
    const int destination = std::max(destination_px, 0);
    taps.first.reserve(static_cast<std::size_t>(destination) + 1);
    taps.first.push_back(0);
    if (source_px <= 0) {
        for (int i = 0; i < destination; ++i) {
            taps.source.push_back(0);
            taps.weight.push_back(0);
            taps.first.push_back(taps.source.size());
        }
        taps.total = 1;
        return taps;
    }
    if (destination >= source_px) {
        for (const int s : nearest_sources(source_px, destination)) {
            taps.source.push_back(s);
            taps.weight.push_back(1);
            taps.first.push_back(taps.source.size());
        }
        taps.total = 1;
        return taps;
    }
    // In units of 1 / destination_px picture pixels: picture pixel j covers
    // [j * d, (j + 1) * d), window pixel i covers [i * s, (i + 1) * s).
    const auto s = static_cast<std::uint64_t>(source_px);
    const auto d = static_cast<std::uint64_t>(destination);
    for (std::uint64_t i = 0; i < d; ++i) {
        const std::uint64_t begin = i * s;
        const std::uint64_t end = (i + 1) * s;
        for (std::uint64_t j = begin / d; j * d < end; ++j) {
            const std::uint64_t covered = std::min((j + 1) * d, end) - std::max(j * d, begin);
            if (covered == 0) continue;
            taps.source.push_back(static_cast<int>(j));
            taps.weight.push_back(static_cast<std::uint32_t>(covered));
        }
        taps.first.push_back(taps.source.size());
    }
    taps.total = static_cast<std::uint32_t>(s);
    return taps;
}

bool keeps_exact_pixels(Size picture, Size size) {
    return size.width_px >= picture.width_px && size.height_px >= picture.height_px;
}

void scale_area_average(const vga::IndexedImage& image, Size size, Rect part, std::uint32_t* pixels,
                        std::size_t pitch_px) {
    if (image.width_px <= 0 || image.height_px <= 0 || part.width_px <= 0 || part.height_px <= 0) return;
    if (part.x < 0 || part.y < 0 || part.x + part.width_px > size.width_px || part.y + part.height_px > size.height_px) {
        return;
    }
    const AxisTaps across = area_taps(image.width_px, size.width_px);
    const AxisTaps down = area_taps(image.height_px, size.height_px);
    const std::array<platform::Rgb, 16>& colours = image.palette;
    // Only the picture columns under the part are summed.
    const auto x0 = static_cast<std::size_t>(part.x);
    const auto x1 = static_cast<std::size_t>(part.x + part.width_px);
    const int first_column = across.source[across.first[x0]];
    const int last_column = across.source[across.first[x1] - 1];
    ColumnSums sums(static_cast<std::size_t>(last_column - first_column + 1));
    const std::uint64_t total = std::uint64_t{across.total} * down.total;
    for (int y = 0; y < part.height_px; ++y) {
        std::fill(sums.r.begin(), sums.r.end(), 0);
        std::fill(sums.g.begin(), sums.g.end(), 0);
        std::fill(sums.b.begin(), sums.b.end(), 0);
        const auto row = static_cast<std::size_t>(part.y + y);
        for (std::size_t t = down.first[row]; t < down.first[row + 1]; ++t) {
            const std::uint8_t* source =
                image.pixels.data() + static_cast<std::size_t>(down.source[t]) * static_cast<std::size_t>(image.width_px);
            const std::uint64_t w = down.weight[t];
            for (int c = first_column; c <= last_column; ++c) {
                const platform::Rgb colour = colours[source[c] & 0x0F];
                const auto k = static_cast<std::size_t>(c - first_column);
                sums.r[k] += w * colour.r;
                sums.g[k] += w * colour.g;
                sums.b[k] += w * colour.b;
            }
        }
        std::uint32_t* out = pixels + static_cast<std::size_t>(y) * pitch_px;
        for (std::size_t x = x0; x < x1; ++x) {
            std::uint64_t r = 0;
            std::uint64_t g = 0;
            std::uint64_t b = 0;
            for (std::size_t t = across.first[x]; t < across.first[x + 1]; ++t) {
                const auto k = static_cast<std::size_t>(across.source[t] - first_column);
                r += across.weight[t] * sums.r[k];
                g += across.weight[t] * sums.g[k];
                b += across.weight[t] * sums.b[k];
            }
            const auto rounded = [total](std::uint64_t sum) {
                return static_cast<std::uint32_t>((sum + total / 2) / total);
            };
            out[x - x0] = (rounded(r) << 16) | (rounded(g) << 8) | rounded(b);
        }
    }
}

void scale_area_average(const vga::IndexedImage& image, Size size, std::uint32_t* pixels, std::size_t pitch_px) {
    scale_area_average(image, size, Rect{0, 0, size.width_px, size.height_px}, pixels, pitch_px);
}

}  // namespace torveld::scaling
