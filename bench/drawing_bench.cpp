// The map page's cost: its largest fill against a plain row-by-row memset of
// the same pixels, and the whole page (picture, title and flags) drawn once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "backends/headless/headless_platform.h"
#include "presentation/presentation.h"
#include "services/drawing.h"
#include "services/screen.h"
#include "services/services.h"

namespace torveld {
namespace {

// The inside of the map frame: x 2 to 526, y 17 to 439.
constexpr int frame_left = 2;
constexpr int frame_top = 17;
constexpr int frame_width_px = 525;
constexpr int frame_height_px = 423;
constexpr int frame_pixels = frame_width_px * frame_height_px;  // 222,075

class NoFailure : public Failure {
public:
    [[noreturn]] void report_fatal_error(int, CallSite) override { std::abort(); }
};

void memset_frame(ScreenState& s, std::uint8_t colour) {
    for (int y = frame_top; y < frame_top + frame_height_px; ++y) {
        std::memset(&s.contents.pixels[static_cast<std::size_t>(y * 640 + frame_left)], colour, frame_width_px);
    }
    benchmark::ClobberMemory();
}

// The time of one row-by-row memset of the frame's inside, the best of
// several rounds.
double memset_frame_ns(ScreenState& s) {
    using clock = std::chrono::steady_clock;
    constexpr int passes = 500;
    double best_ns = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < passes; ++i) memset_frame(s, static_cast<std::uint8_t>(2 + (i & 1)));
        const std::chrono::duration<double, std::nano> took = clock::now() - start;
        best_ns = std::min(best_ns, took.count() / passes);
    }
    return best_ns;
}

struct MapFrame {
    MapFrame() {
        screen.set_screen_mode(12);
        drawing.line(Point{1, 16}, Point{527, 440}, 10, LineForm::outline_box);
    }
    NoFailure failure;
    Screen screen{failure};
    Drawing drawing{screen, failure};
};

void BM_MapFrameFill(benchmark::State& state) {
    MapFrame map;
    using clock = std::chrono::steady_clock;
    int paint = 2;
    const auto start = clock::now();
    for (auto _ : state) {
        // Alternating the paint colour makes every pass repaint all of it.
        map.drawing.flood_fill({200, 200}, paint, 10);
        paint ^= 1;
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = clock::now() - start;
    const double fill_ns = took.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * frame_pixels);
    state.counters["fill_vs_memset"] = fill_ns / memset_frame_ns(map.screen.mutable_state());
}
BENCHMARK(BM_MapFrameFill);

void BM_MapFrameRowMemset(benchmark::State& state) {
    MapFrame map;
    std::uint8_t paint = 2;
    for (auto _ : state) {
        memset_frame(map.screen.mutable_state(), paint);
        paint ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * frame_pixels);
}
BENCHMARK(BM_MapFrameRowMemset);

void BM_MapPage(benchmark::State& state) {
    platform::HeadlessPlatform platform;
    Services sv(platform);
    for (auto _ : state) {
        state.PauseTiming();
        sv.screen.reset_to_text_mode();
        sv.random = Random{};
        state.ResumeTiming();
        draw_map_picture(sv);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torveld
