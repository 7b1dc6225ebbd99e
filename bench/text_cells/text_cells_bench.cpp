// The finished map page in text cells, ours beside libchafa's, for the same
// picture (the show's last map frame, rendered) on the same grid (the
// picture area the back end uses), both in 24-bit colour and both limited to
// the same characters (the quadrant and half blocks and the blank):
//   - time: composing the cells and writing them (ours), drawing the canvas
//     and printing it (chafa's);
//   - bytes: the whole picture as sent;
//   - kept: the share of the map's light green pixels (its frame, borders
//     and rivers) that the cells show in place.
// Run: build/bin/torveld_text_cells_bench
#include <benchmark/benchmark.h>

#include <chafa.h>

#include <string>
#include <vector>

#include "app/run_show.h"
#include "cell_readback.h"
#include "pc/vga/rasterise.h"
#include "backends/headless/headless_platform.h"
#include "backends/terminal/compose.h"
#include "backends/terminal/grid_writer.h"

namespace {

using namespace torveld;
using namespace torveld::platform::terminal;

constexpr int light_green = 10;

class LastMapFrame : public platform::HeadlessPlatform {
public:
    explicit LastMapFrame(platform::HeadlessOptions o) : HeadlessPlatform(std::move(o)) {}
    void present(const platform::Frame& frame) override {
        HeadlessPlatform::present(frame);
        if (frame.mode == 12) map = frame;
    }
    platform::Frame map;
};

const platform::Frame& map_frame() {
    static const platform::Frame frame = [] {
        LastMapFrame platform(platform::HeadlessOptions{});
        app::Options options;
        options.display = app::DisplayKind::headless;
        app::run_show(platform, options, ServiceOptions{TORVELD_SCREENSHOT_DIR});
        return platform.map;
    }();
    return frame;
}

// The frame as RGBA pixels, for chafa.
const std::vector<std::uint8_t>& map_rgba() {
    static const std::vector<std::uint8_t> rgba = [] {
        const platform::Frame& f = map_frame();
        const vga::IndexedImage image = vga::render_frame(f);
        std::vector<std::uint8_t> out;
        out.reserve(image.pixels.size() * 4);
        for (const std::uint8_t index : image.pixels) {
            const platform::Rgb c = image.palette[index & 15u];
            out.insert(out.end(), {c.r, c.g, c.b, 255});
        }
        return out;
    }();
    return rgba;
}

void ours(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const platform::Frame& frame = map_frame();
    std::size_t bytes = 0;
    for (auto _ : state) {
        GridWriter writer(ColourDepth::true_colour);
        const std::string out = writer.update(compose_screen(frame, columns, rows));
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const CellGrid grid = compose_screen(frame, columns, rows);
    const PictureArea area = picture_area(80, columns, rows);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["kept"] = test::share_kept_in_place(frame, light_green, grid, area);
}

struct Chafa {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    ChafaTermInfo* term = nullptr;
    Chafa(int columns, int rows, ChafaColorExtractor extractor) {
        chafa_canvas_config_set_color_extractor(config, extractor);
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_QUAD |
                                                                           CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_canvas_config_set_geometry(config, columns, rows);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        gchar* env[] = {const_cast<gchar*>("TERM=xterm-256color"), const_cast<gchar*>("COLORTERM=truecolor"), nullptr};
        term = chafa_term_db_detect(chafa_term_db_get_default(), env);
    }
    ~Chafa() {
        chafa_term_info_unref(term);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_unref(config);
    }
    Chafa(const Chafa&) = delete;
    Chafa& operator=(const Chafa&) = delete;
};

void chafa(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    // The same cells as ours: the picture area the back end draws in.
    const PictureArea area = picture_area(80, columns, rows);
    const platform::Frame& frame = map_frame();
    // Its colours as the average of each shape's pixels (its default) or
    // their median, which keeps more of a drawing's own colours.
    Chafa c(area.columns, area.rows,
            state.range(2) != 0 ? CHAFA_COLOR_EXTRACTOR_MEDIAN : CHAFA_COLOR_EXTRACTOR_AVERAGE);
    std::size_t bytes = 0;
    ChafaCanvas* last = nullptr;
    for (auto _ : state) {
        if (last != nullptr) chafa_canvas_unref(last);
        last = chafa_canvas_new(c.config);
        chafa_canvas_draw_all_pixels(last, CHAFA_PIXEL_RGBA8_UNASSOCIATED, map_rgba().data(), frame.width_px,
                                     frame.height_px, frame.width_px * 4);
        GString* out = chafa_canvas_print(last, c.term);
        bytes = out->len;
        g_string_free(out, TRUE);
    }
    std::vector<std::string> glyphs(static_cast<std::size_t>(area.columns * area.rows));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["kept"] = test::share_kept_in_place(frame, light_green, area.columns, area.rows, [&](int row, int column) {
        std::string& glyph = glyphs[static_cast<std::size_t>(row * area.columns + column)];
        char utf8[8] = {};
        g_unichar_to_utf8(chafa_canvas_get_char_at(last, column, row), utf8);
        glyph = utf8;
        gint fg = 0;
        gint bg = 0;
        chafa_canvas_get_colors_at(last, column, row, &fg, &bg);
        const auto rgb = [](gint v) {
            return platform::Rgb{static_cast<std::uint8_t>(v >> 16 & 255), static_cast<std::uint8_t>(v >> 8 & 255),
                                 static_cast<std::uint8_t>(v & 255)};
        };
        return test::ShownCell{glyph, rgb(fg), rgb(bg)};
    });
    chafa_canvas_unref(last);
}

BENCHMARK(ours)->ArgNames({"columns", "rows"})->Args({80, 25})->Args({100, 37})->Args({160, 60})->Args({250, 80})->Unit(benchmark::kMillisecond);
BENCHMARK(chafa)
    ->ArgNames({"columns", "rows", "median"})
    ->Args({80, 25, 0})->Args({100, 37, 0})->Args({160, 60, 0})->Args({250, 80, 0})
    ->Args({80, 25, 1})->Args({100, 37, 1})->Args({160, 60, 1})->Args({250, 80, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
