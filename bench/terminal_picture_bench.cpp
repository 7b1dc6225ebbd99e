// What the graphics pages cost on a terminal in each way of showing them: the
// bytes sent for the whole map page (every frame the show presents while it is
// on the screen, as the terminal back end sends them), the time to the first
// picture (rendering, scaling and encoding the finished map), and the whole
// show at two terminal sizes, each figure beside its floor from the same run.
//
// The terminal: 100 x 37 cells of 8 x 16 pixels (800 x 592), the large one
// 300 x 100 cells (2400 x 1600), the small one 80 x 24, where the map is
// shown blended at the largest 4:3 each holds, and sixels have 256 registers.
// The sixel encoders, ours and libsixel, are compared on the same input, and
// so are the zlib streams of kitty's pictures, ours and libdeflate's.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <array>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/run_show.h"
#include "backends/headless/headless_platform.h"
#include "backends/terminal/compose.h"
#include "backends/terminal/kitty_deflate.h"
#include "backends/terminal/picture_screen.h"
#include "backends/terminal/sixel_bands.h"
#include "sixel_reference/sixel_encoder.h"
#include "backends/terminal/sixel_registers.h"
#include "sixel_reference/sixel_widen.h"
#include "pc/vga/rasterise.h"

namespace {

using namespace torveld;
using namespace torveld::platform::terminal;

// Sixels in 256 registers, as xterm as a VT340 answers.
constexpr TerminalPixels terminal{100, 37, {8, 16}, {}, 256};
constexpr TerminalPixels large_terminal{300, 100, {8, 16}, {}, 256};
constexpr TerminalPixels small_terminal{80, 24, {8, 16}, {}, 256};
// The map at twice its size, exact: 1280 x 960 of 1280 x 976.
constexpr TerminalPixels exact_terminal{160, 61, {8, 16}, {}, 256};

// The headless show, keeping every frame it presents that differs from the
// one before (a terminal is sent nothing for the others).
class ShowFrames : public platform::HeadlessPlatform {
public:
    explicit ShowFrames(platform::HeadlessOptions o) : HeadlessPlatform(std::move(o)) {}
    void present(const platform::Frame& frame) override {
        HeadlessPlatform::present(frame);
        if (frames.empty() || frames.back().generation != frame.generation) frames.push_back(frame);
    }
    std::vector<platform::Frame> frames;
};

const std::vector<platform::Frame>& whole_show() {
    static const std::vector<platform::Frame> frames = [] {
        ShowFrames platform(platform::HeadlessOptions{});
        app::Options options;
        options.display = app::DisplayKind::headless;
        app::run_show(platform, options, ServiceOptions{TORVELD_SCREENSHOT_DIR});
        return platform.frames;
    }();
    return frames;
}

const std::vector<platform::Frame>& map_page() {
    static const std::vector<platform::Frame> frames = [] {
        std::vector<platform::Frame> map;
        for (const platform::Frame& f : whole_show()) {
            if (f.mode == 12) map.push_back(f);
        }
        return map;
    }();
    return frames;
}

// The bytes of one frame as the terminal back end sends them: text as
// characters, the graphics modes as half blocks in 24-bit colour or as a
// picture.
std::string frame_bytes(const platform::Frame& frame, std::optional<PictureScreen>& pictures, GridWriter& writer,
                        const TerminalPixels& t) {
    if (!pictures || frame.is_text()) {
        std::string out = pictures ? pictures->hide(writer) : std::string{};
        return out + writer.update(compose_screen(frame, t.columns, t.rows));
    }
    return pictures->show(frame, t, writer).value_or("");
}

std::optional<PictureScreen> screen_for(int protocol) {
    if (protocol == static_cast<int>(GraphicsChoice::blocks)) return std::nullopt;
    return PictureScreen(static_cast<GraphicsChoice>(protocol));
}

// The bytes of every frame given, shown on a fresh screen.
std::size_t shown_bytes(const std::vector<platform::Frame>& frames, int protocol, const TerminalPixels& t) {
    std::optional<PictureScreen> pictures = screen_for(protocol);
    GridWriter writer(ColourDepth::true_colour);
    std::size_t bytes = 0;
    for (const platform::Frame& frame : frames) bytes += frame_bytes(frame, pictures, writer, t).size();
    return bytes;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The map page's bytes, and the same as a multiple of one picture of the
// finished map (its floor: a page must send its picture at least once).
void map_page_bytes(benchmark::State& state) {
    const auto protocol = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = shown_bytes(map_page(), protocol, terminal);
    const std::size_t one_picture = shown_bytes({map_page().back()}, protocol, terminal);
    state.counters["bytes_per_map_page"] = static_cast<double>(bytes);
    state.counters["frames"] = static_cast<double>(map_page().size());
    state.counters["pictures_per_map_page"] = static_cast<double>(bytes) / static_cast<double>(one_picture);
}

void first_picture(benchmark::State& state) {
    const platform::Frame& finished_map = map_page().back();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<PictureScreen> pictures = screen_for(static_cast<int>(state.range(0)));
        GridWriter writer(ColourDepth::true_colour);
        const std::string out = frame_bytes(finished_map, pictures, writer, terminal);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The whole show at 80 x 24 and 300 x 100 cells against the same at
// 100 x 37: bytes and the CPU time spent composing and encoding them, each
// size measured in every iteration, in turns, and their ratios.
void whole_show_large_terminal(benchmark::State& state) {
    const auto protocol = static_cast<int>(state.range(0));
    std::size_t bytes_80x24 = 0;
    std::size_t bytes_100x37 = 0;
    std::size_t bytes_300x100 = 0;
    double cpu_80x24_ms = 0;
    double cpu_100x37_ms = 0;
    double cpu_300x100_ms = 0;
    for (auto _ : state) {
        const double t0 = thread_cpu_ms();
        bytes_100x37 = shown_bytes(whole_show(), protocol, terminal);
        const double t1 = thread_cpu_ms();
        bytes_300x100 = shown_bytes(whole_show(), protocol, large_terminal);
        const double t2 = thread_cpu_ms();
        bytes_80x24 = shown_bytes(whole_show(), protocol, small_terminal);
        const double t3 = thread_cpu_ms();
        cpu_100x37_ms += t1 - t0;
        cpu_300x100_ms += t2 - t1;
        cpu_80x24_ms += t3 - t2;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["bytes_80x24"] = static_cast<double>(bytes_80x24);
    state.counters["bytes_100x37"] = static_cast<double>(bytes_100x37);
    state.counters["bytes_300x100"] = static_cast<double>(bytes_300x100);
    state.counters["bytes_ratio"] = static_cast<double>(bytes_300x100) / static_cast<double>(bytes_100x37);
    state.counters["cpu_ms_80x24"] = cpu_80x24_ms / n;
    state.counters["cpu_ms_100x37"] = cpu_100x37_ms / n;
    state.counters["cpu_ms_300x100"] = cpu_300x100_ms / n;
    state.counters["cpu_ratio"] = cpu_300x100_ms / cpu_100x37_ms;
    state.counters["cpu_ratio_80x24"] = cpu_80x24_ms / cpu_100x37_ms;
}

// The finished map as the sixel protocol encodes its whole picture, in
// registers already: blended at 300 x 100 cells (fitted to 256 registers),
// or exact at twice its size (its native columns, each drawn twice).
struct SixelInput {
    std::vector<std::uint8_t> pixels;
    std::vector<platform::Rgb> registers;
    int width_px = 0;
    int height_px = 0;
    std::vector<int> counts;  // empty: one terminal column each
    [[nodiscard]] SixelImage image() const { return {width_px, height_px, pixels, registers}; }
};

SixelInput sixel_input(const TerminalPixels& t) {
    const auto protocol = make_picture_protocol(GraphicsChoice::sixel);
    const PicturePlace place = place_picture(t, protocol->limits(t));
    const ScaledPicture picture(vga::render_frame(map_page().back()), place.size);
    SixelInput in;
    in.height_px = place.size.height_px;
    if (picture.exact()) {
        NarrowPart narrow = picture.narrow({0, 0, place.size.width_px, place.size.height_px});
        in.pixels = std::move(narrow.indexed.pixels);
        in.registers.assign(narrow.indexed.palette.begin(), narrow.indexed.palette.end());
        in.width_px = narrow.indexed.width_px;
        in.counts = std::move(narrow.counts);
        return in;
    }
    RegisterPicture fitted = to_registers(picture.colours(), place.size.width_px, picture.native().palette, 256);
    in.pixels = std::move(fitted.pixels);
    in.registers = std::move(fitted.registers);
    in.width_px = place.size.width_px;
    return in;
}

// Our band encoder beside libsixel (its output widened by repeating columns
// where the picture is exact) on the same input, in turns in every
// iteration: each one's CPU time, bytes, and the ratio of the times.
void sixel_encoders(benchmark::State& state) {
    const SixelInput in = sixel_input(state.range(0) == 0 ? large_terminal : exact_terminal);
    double ours_ms = 0;
    double libsixel_ms = 0;
    std::size_t ours_bytes = 0;
    std::size_t libsixel_bytes = 0;
    for (auto _ : state) {
        const double t0 = thread_cpu_ms();
        std::string ours;
        append_sixel_bands(ours, in.image(), in.counts);
        const double t1 = thread_cpu_ms();
        std::string libsixel;
        append_sixels(libsixel, in.image());
        if (!in.counts.empty()) {
            std::string widened;
            append_widened_sixels(widened, libsixel, in.counts);
            libsixel = std::move(widened);
        }
        const double t2 = thread_cpu_ms();
        ours_ms += t1 - t0;
        libsixel_ms += t2 - t1;
        ours_bytes = ours.size();
        libsixel_bytes = libsixel.size();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(libsixel.data());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_ms / n;
    state.counters["libsixel_ms"] = libsixel_ms / n;
    state.counters["time_ratio"] = ours_ms / libsixel_ms;
    state.counters["ours_bytes"] = static_cast<double>(ours_bytes);
    state.counters["libsixel_bytes"] = static_cast<double>(libsixel_bytes);
}

// The finished map's colours as kitty's protocol is sent them: blended at
// 100 x 37 or 300 x 100 cells, or exact at twice its size (each pixel of the
// map drawn as two by two).
struct KittyInput {
    std::vector<std::uint32_t> words;  // 0x00RRGGBB, row by row
    int width_px = 0;
    int height_px = 0;
};

KittyInput exact_twice(const vga::IndexedImage& map) {
    KittyInput in{{}, 2 * map.width_px, 2 * map.height_px};
    in.words.reserve(static_cast<std::size_t>(in.width_px) * static_cast<std::size_t>(in.height_px));
    for (int y = 0; y < in.height_px; ++y) {
        for (int x = 0; x < in.width_px; ++x) {
            const platform::Rgb c = map.palette[map.pixels[static_cast<std::size_t>(y / 2 * map.width_px + x / 2)]];
            in.words.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
        }
    }
    return in;
}

KittyInput kitty_input(int which) {
    const vga::IndexedImage map = vga::render_frame(map_page().back());
    if (which == 2) return exact_twice(map);
    const TerminalPixels& t = which == 0 ? terminal : large_terminal;
    const auto protocol = make_picture_protocol(GraphicsChoice::kitty);
    const PicturePlace place = place_picture(t, protocol->limits(t));
    const ScaledPicture picture(map, place.size);
    return {{picture.colours().begin(), picture.colours().end()}, place.size.width_px, place.size.height_px};
}

// The picture's bytes R, G, B, row after row, as libdeflate takes them.
std::vector<std::uint8_t> rgb_bytes(const KittyInput& in) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(3 * in.words.size());
    for (const std::uint32_t w : in.words) {
        rgb.push_back(static_cast<std::uint8_t>(w >> 16));
        rgb.push_back(static_cast<std::uint8_t>(w >> 8));
        rgb.push_back(static_cast<std::uint8_t>(w));
    }
    return rgb;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

Compressor compressor(int level) {
    Compressor made(libdeflate_alloc_compressor(level));
    if (made == nullptr) throw std::bad_alloc();
    return made;
}

std::vector<std::uint8_t> zlib_stream(libdeflate_compressor& with, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(&with, rgb.size()));
    out.resize(libdeflate_zlib_compress(&with, rgb.data(), rgb.size(), out.data(), out.size()));
    return out;
}

// Our zlib stream for kitty beside libdeflate's at levels 1, 2, 3 and 6 on
// the same input, in turns in every iteration: each one's CPU time and
// bytes, and libdeflate's time and bytes as multiples of ours. libdeflate's
// time is as a replacement would spend it on each picture: the RGB bytes
// packed, a compressor made, the stream written (`_ms`); and its stream
// alone, from bytes packed and a compressor made before (`_compress_ms`).
void kitty_deflaters(benchmark::State& state) {
    const KittyInput in = kitty_input(static_cast<int>(state.range(0)));
    constexpr std::array levels{1, 2, 3, 6};
    const std::vector<std::uint8_t> packed = rgb_bytes(in);
    std::vector<Compressor> kept;
    for (const int level : levels) kept.push_back(compressor(level));
    double ours_ms = 0;
    std::array<double, levels.size()> level_ms{};
    std::array<double, levels.size()> compress_ms{};
    std::size_t ours_bytes = 0;
    std::array<std::size_t, levels.size()> level_bytes{};
    for (auto _ : state) {
        const double t0 = thread_cpu_ms();
        const std::vector<std::uint8_t> ours =
            deflate_rgb_rows(in.words.data(), static_cast<std::size_t>(in.width_px), in.width_px, in.height_px);
        ours_ms += thread_cpu_ms() - t0;
        ours_bytes = ours.size();
        benchmark::DoNotOptimize(ours.data());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const double t1 = thread_cpu_ms();
            const Compressor made = compressor(levels[i]);
            const std::vector<std::uint8_t> theirs = zlib_stream(*made, rgb_bytes(in));
            const double t2 = thread_cpu_ms();
            const std::vector<std::uint8_t> alone = zlib_stream(*kept[i], packed);
            compress_ms[i] += thread_cpu_ms() - t2;
            level_ms[i] += t2 - t1;
            level_bytes[i] = theirs.size();
            benchmark::DoNotOptimize(theirs.data());
            benchmark::DoNotOptimize(alone.data());
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_ms / n;
    state.counters["ours_bytes"] = static_cast<double>(ours_bytes);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string level = "libdeflate" + std::to_string(levels[i]);
        state.counters[level + "_ms"] = level_ms[i] / n;
        state.counters[level + "_compress_ms"] = compress_ms[i] / n;
        state.counters[level + "_bytes"] = static_cast<double>(level_bytes[i]);
        state.counters[level + "_time_ratio"] = level_ms[i] / ours_ms;
        state.counters[level + "_bytes_ratio"] = static_cast<double>(level_bytes[i]) / static_cast<double>(ours_bytes);
    }
}

void protocols(benchmark::internal::Benchmark* b) {
    b->ArgName("blocks_kitty_sixel");
    for (const GraphicsChoice p : {GraphicsChoice::blocks, GraphicsChoice::kitty, GraphicsChoice::sixel}) {
        b->Arg(static_cast<int>(p));
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(map_page_bytes)->Apply(protocols);
BENCHMARK(first_picture)->Apply(protocols);
BENCHMARK(whole_show_large_terminal)->Apply(protocols);
BENCHMARK(sixel_encoders)->ArgName("blended_300x100_exact_2x")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(kitty_deflaters)->ArgName("blended_100x37_300x100_exact_2x")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
