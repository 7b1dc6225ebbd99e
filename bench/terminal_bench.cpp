// What a frame costs the terminal back end: composing the cells and the bytes
// of a full redraw or of an update with nothing changed.
#include <benchmark/benchmark.h>

#include "backends/terminal/compose.h"
#include "backends/terminal/compose_graphics.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/grid_charset.h"
#include "tty/terminal_charset.h"
#include "services/failure.h"
#include "services/screen.h"

namespace {

using namespace torveld;
using namespace torveld::platform::terminal;
using namespace torveld::tty;

class NoFailure : public Failure {
public:
    [[noreturn]] void report_fatal_error(int, CallSite) override { std::abort(); }
};

// A mode 12 screen of varied pixels with a line of text, like the map page.
platform::Frame map_like_frame() {
    NoFailure failure;
    Screen screen(failure);
    screen.set_screen_mode(12);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) screen.mutable_state().put_pixel(x, y, static_cast<std::uint8_t>((x / 7 + y / 5) % 16));
    }
    screen.locate(2, 20);
    screen.print_text("User Comments on Grand Column Tactician", false);
    return screen.state().contents;
}

platform::Frame notice_like_frame() {
    NoFailure failure;
    Screen screen(failure);
    screen.set_color(11, 1);
    screen.clear_screen();
    for (int row = 1; row < 25; ++row) screen.print_text(std::string(79, static_cast<char>(0xB1)), true);
    return screen.state().contents;
}

void compose_text_80x25(benchmark::State& state) {
    const platform::Frame frame = notice_like_frame();
    for (auto _ : state) benchmark::DoNotOptimize(compose_screen(frame, 80, 25));
}
BENCHMARK(compose_text_80x25);

void compose_graphics(benchmark::State& state) {
    const platform::Frame frame = map_like_frame();
    const auto columns = static_cast<int>(state.range(0));
    const auto rows = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(compose_screen(frame, columns, rows));
}
BENCHMARK(compose_graphics)->Args({80, 25})->Args({80, 30})->Args({160, 60});

void full_redraw_bytes(benchmark::State& state) {
    const platform::Frame frame = map_like_frame();
    const CellGrid grid = compose_screen(frame, 80, 30);
    const auto depth = static_cast<ColourDepth>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        GridWriter writer(depth);
        const std::string out = writer.update(grid);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(full_redraw_bytes)
    ->Arg(static_cast<int>(ColourDepth::sixteen))
    ->Arg(static_cast<int>(ColourDepth::palette_256))
    ->Arg(static_cast<int>(ColourDepth::true_colour));

// The character set's share of a frame: a copy of the composed grid put into
// the set (UTF-8: nothing to do; ISO-8859-1: a table lookup per cell) and
// written in full, with its bytes.
void encode_and_write(benchmark::State& state, const char* codeset, bool text_page) {
    const CellGrid composed =
        text_page ? compose_screen(notice_like_frame(), 80, 25) : compose_screen(map_like_frame(), 80, 30);
    TerminalCharset charset(codeset);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CellGrid grid = composed;
        encode_grid(charset, grid);
        GridWriter writer(ColourDepth::sixteen);
        const std::string out = writer.update(grid);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(encode_and_write, notice_utf8, "UTF-8", true);
BENCHMARK_CAPTURE(encode_and_write, notice_latin1, "ISO-8859-1", true);
BENCHMARK_CAPTURE(encode_and_write, map_utf8, "UTF-8", false);
BENCHMARK_CAPTURE(encode_and_write, map_latin1, "ISO-8859-1", false);

void unchanged_update(benchmark::State& state) {
    const CellGrid grid = compose_screen(map_like_frame(), 80, 30);
    GridWriter writer(ColourDepth::true_colour);
    writer.update(grid);
    for (auto _ : state) benchmark::DoNotOptimize(writer.update(grid));
}
BENCHMARK(unchanged_update);

}  // namespace

namespace {

// One turn of the notice page's blink as the terminal back end makes it:
// the page composed in the other phase and the cells that changed written.
// The words blink 4.4 times a second, so the CPU of a second of pause is
// about 4.4 of these; bytes: what one turn sends.
void blink_turn(benchmark::State& state) {
    NoFailure failure;
    Screen screen(failure);
    screen.set_color(11, 1);
    screen.clear_screen();
    for (int row = 1; row < 25; ++row) screen.print_text(std::string(79, static_cast<char>(0xB1)), true);
    screen.set_color(16 + 14, 1);
    screen.locate(24, 30);
    screen.print_text("Press any key to go on", false);
    const platform::Frame frame = screen.state().contents;
    GridWriter writer(ColourDepth::true_colour);
    CellDrawing drawing;
    writer.update(compose_screen(frame, 80, 25, drawing));
    std::size_t bytes = 0;
    for (auto _ : state) {
        drawing.blink_visible = !drawing.blink_visible;
        const std::string out = writer.update(compose_screen(frame, 80, 25, drawing));
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(blink_turn);

}  // namespace
