// What drawing a whole page into the window costs, scaled by coverage, beside
// its peer (nearest sampling, which the window drew with before) and its
// floor (writing the same window words from one colour), at the window of a
// full HD desktop (1355 x 1016) and at scale 8 (5760 x 4320). A blink turn
// draws none of this: only its patches are copied (bench/window_blink.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "nearest_reference.h"
#include "scaling/coverage_scale.h"
#include "scaling/nearest_scale.h"

namespace torveld::scaling {
namespace {

// A text page's worth of detail: runs of colours a few pixels long.
vga::IndexedImage text_like_picture() {
    vga::IndexedImage image;
    image.width_px = 720;
    image.height_px = 400;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> colour(0, 15);
    std::uniform_int_distribution<int> run(1, 6);
    image.pixels.resize(720 * 400);
    for (std::size_t i = 0; i < image.pixels.size();) {
        const auto c = static_cast<std::uint8_t>(colour(random));
        for (int n = run(random); n > 0 && i < image.pixels.size(); --n) image.pixels[i++] = c;
    }
    for (int i = 0; i < 16; ++i) {
        image.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(i * 8),
                                                      static_cast<std::uint8_t>(255 - i * 16)};
    }
    return image;
}

Size window_of(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

void report_pixels(benchmark::State& state, Size size) {
    state.SetItemsProcessed(state.iterations() * size.width_px * size.height_px);
}

void BM_page_by_coverage(benchmark::State& state) {
    const vga::IndexedImage picture = text_like_picture();
    const Size size = window_of(state);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    for (auto _ : state) {
        scale_covering(picture, size, {0, 0, size.width_px, size.height_px}, words.data(),
                       static_cast<std::size_t>(size.width_px));
        benchmark::DoNotOptimize(words.data());
    }
    report_pixels(state, size);
}

void BM_page_by_nearest_sampling(benchmark::State& state) {
    const vga::IndexedImage picture = text_like_picture();
    const Size size = window_of(state);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    for (auto _ : state) {
        test::scale_nearest(picture, size, words.data(), static_cast<std::size_t>(size.width_px));
        benchmark::DoNotOptimize(words.data());
    }
    report_pixels(state, size);
}

void BM_window_words_filled(benchmark::State& state) {
    const Size size = window_of(state);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    for (auto _ : state) {
        std::fill(words.begin(), words.end(), opaque_word);
        benchmark::DoNotOptimize(words.data());
    }
    report_pixels(state, size);
}

BENCHMARK(BM_page_by_coverage)->Args({1355, 1016})->Args({5760, 4320})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_by_nearest_sampling)->Args({1355, 1016})->Args({5760, 4320})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_window_words_filled)->Args({1355, 1016})->Args({5760, 4320})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torveld::scaling
