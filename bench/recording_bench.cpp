// What recording costs per pause: turning the screen into pixels, and
// encoding those as a PNG file (at the recording's smallest compression, and
// at the quick one the terminal's pictures take); and the animation of a
// blinking page. bench/recording_peers.sh sets the files beside optipng and
// gifsicle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/output_file.h"
#include "codecs/gif.h"
#include "codecs/png.h"
#include "pc/vga/colours.h"
#include "pc/vga/rasterise.h"
#include "recording/gif_animation.h"
#include "recording/show_animation.h"

namespace {

using namespace torveld;
using namespace torveld::platform;

// A busy text screen: every code in every colour pair.
Frame text_screen() {
    Frame f;
    f.mode = 0;
    f.cells.resize(80 * 25);
    for (std::size_t i = 0; i < f.cells.size(); ++i) {
        f.cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 32),
                      static_cast<std::uint8_t>(i / 32 % 16)};
    }
    f.palette = vga::default_palette(0);
    return f;
}

// A mode 12 screen of diagonal colour bands, closer to a drawing than noise.
Frame graphics_screen() {
    Frame f;
    f.mode = 12;
    f.width_px = 640;
    f.height_px = 480;
    f.pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            f.pixels[static_cast<std::size_t>(y * 640 + x)] = static_cast<std::uint8_t>((x + y) / 40 % 16);
        }
    }
    f.palette = vga::default_palette(12);
    return f;
}

void BM_RenderText(benchmark::State& state) {
    const Frame f = text_screen();
    for (auto _ : state) benchmark::DoNotOptimize(vga::render_frame(f));
}
BENCHMARK(BM_RenderText)->Unit(benchmark::kMicrosecond);

void BM_RenderMode12(benchmark::State& state) {
    const Frame f = graphics_screen();
    for (auto _ : state) benchmark::DoNotOptimize(vga::render_frame(f));
}
BENCHMARK(BM_RenderMode12)->Unit(benchmark::kMicrosecond);

void write_bench(benchmark::State& state, const Frame& f, codecs::PngCompression compression) {
    const vga::IndexedImage image = vga::render_frame(f);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("torveld-bench-" + std::to_string(::getpid()) + ".png");
    // As the recorder writes a picture: encoded in memory, then written whole.
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = codecs::encode_png(image, compression);
        host::write_output_file(path, std::as_bytes(std::span(bytes)));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_WritePngText(benchmark::State& state) { write_bench(state, text_screen(), codecs::PngCompression::smallest); }
BENCHMARK(BM_WritePngText)->Unit(benchmark::kMillisecond);

void BM_WritePngMode12(benchmark::State& state) {
    write_bench(state, graphics_screen(), codecs::PngCompression::smallest);
}
BENCHMARK(BM_WritePngMode12)->Unit(benchmark::kMillisecond);

void BM_WritePngMode12Quick(benchmark::State& state) {
    write_bench(state, graphics_screen(), codecs::PngCompression::quick);
}
BENCHMARK(BM_WritePngMode12Quick)->Unit(benchmark::kMillisecond);

// The busy text screen, half its characters blinking, for 99 s as the notice
// page is animated: the worst case, each of the 434 turns nearly the whole
// 720 x 480 screen; then encoded as a GIF.
void BM_AnimateBlinkingPage(benchmark::State& state) {
    const Frame f = text_screen();
    const vga::IndexedImage visible = vga::render_frame(f, true);
    const vga::IndexedImage hidden = vga::render_frame(f, false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        torveld::recording::ShowAnimation animation(720, 480, vga::default_palette(0), torveld::recording::make_gif_animation);
        const auto shown = std::make_shared<const torveld::recording::PackedPicture>(visible);
        animation.add_blinking(shown, std::make_shared<const torveld::recording::PackedPicture>(hidden), 9'900);
        bytes = animation.finish(shown, 0).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AnimateBlinkingPage)->Unit(benchmark::kMillisecond);

}  // namespace
