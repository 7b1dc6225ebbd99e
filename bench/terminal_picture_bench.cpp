// What the map page costs on a terminal in each way of showing it: the bytes
// sent for the whole page (every frame the show presents while it is on the
// screen, as the terminal back end sends them), and the time to the first
// picture (rendering, scaling and encoding the finished map).
//
// The terminal: 100 x 37 cells of 8 x 16 pixels (800 x 592), where the map
// is shown at one terminal pixel per screen pixel.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/compose.h"
#include "platform/terminal/picture_screen.h"

namespace {

using namespace torveld;
using namespace torveld::platform::terminal;

constexpr TerminalPixels terminal{100, 37, {8, 16}, {}};

// The headless show, keeping every frame of mode 12 (the map page) it presents.
class MapPageFrames : public platform::HeadlessPlatform {
public:
    explicit MapPageFrames(platform::HeadlessOptions o) : HeadlessPlatform(std::move(o)) {}
    void present(const platform::Frame& frame) override {
        HeadlessPlatform::present(frame);
        if (frame.mode == 12 && (frames.empty() || frames.back().generation != frame.generation)) {
            frames.push_back(frame);
        }
    }
    std::vector<platform::Frame> frames;
};

const std::vector<platform::Frame>& map_page() {
    static const std::vector<platform::Frame> frames = [] {
        MapPageFrames platform(platform::HeadlessOptions{});
        app::Options options;
        options.display = app::DisplayKind::headless;
        app::run_show(platform, options, ServiceOptions{TORVELD_SCREENSHOT_DIR});
        return platform.frames;
    }();
    return frames;
}

// The bytes of one frame: half blocks in 24-bit colour, or a picture.
std::string frame_bytes(const platform::Frame& frame, std::optional<PictureScreen>& pictures, GridWriter& writer) {
    if (!pictures) return writer.update(compose_screen(frame, terminal.columns, terminal.rows));
    return pictures->show(frame, terminal, writer).value_or("");
}

std::optional<PictureScreen> screen_for(int protocol) {
    if (protocol == static_cast<int>(PictureProtocol::blocks)) return std::nullopt;
    return PictureScreen(static_cast<PictureProtocol>(protocol));
}

void map_page_bytes(benchmark::State& state) {
    const std::vector<platform::Frame>& frames = map_page();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<PictureScreen> pictures = screen_for(static_cast<int>(state.range(0)));
        GridWriter writer(ColourDepth::true_colour);
        bytes = 0;
        for (const platform::Frame& frame : frames) bytes += frame_bytes(frame, pictures, writer).size();
    }
    state.counters["bytes_per_map_page"] = static_cast<double>(bytes);
    state.counters["frames"] = static_cast<double>(frames.size());
}

void first_picture(benchmark::State& state) {
    const platform::Frame& finished_map = map_page().back();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<PictureScreen> pictures = screen_for(static_cast<int>(state.range(0)));
        GridWriter writer(ColourDepth::true_colour);
        const std::string out = frame_bytes(finished_map, pictures, writer);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void protocols(benchmark::internal::Benchmark* b) {
    b->ArgName("blocks_kitty_sixel");
    for (const PictureProtocol p : {PictureProtocol::blocks, PictureProtocol::kitty, PictureProtocol::sixel}) {
        b->Arg(static_cast<int>(p));
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(map_page_bytes)->Apply(protocols);
BENCHMARK(first_picture)->Apply(protocols);

}  // namespace
