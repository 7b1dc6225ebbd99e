// make_icons OUTDIR: draws the program's icon from the show itself, a square
// of the map with a flag at its centre, and writes it scaled by nearest
// sampling as OUTDIR/<size>x<size>/apps/torveld.png for each icon size, the
// layout of the hicolor icon theme. With --map, it also writes the whole map
// as OUTDIR/map.png, for choosing the square.
// Exit status 0, 1 when a picture cannot be drawn or written, 2 for usage.
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "icon_picture.h"
#include "pc/vga/rasterise.h"
#include "backends/headless/headless_platform.h"
#include "presentation/flag_markers.h"
#include "presentation/map_picture.h"
#include "services/program_exit.h"

namespace {

namespace fs = std::filesystem;
using namespace torveld;

constexpr std::array<int, 3> icon_sizes_px{48, 128, 256};

// Where the square lies on the map: a flag on the field by the coast, with
// the sea in the lower right.
constexpr tools::Square icon_square{.left_px = 406, .top_px = 250, .side_px = 32};
constexpr FlagMarker icon_flag{.x_px = 420, .y_px = 262, .kind = FlagKind::canton_and_stripes};

// The map with one flag, as the show draws them.
vga::IndexedImage draw_map() {
    platform::HeadlessPlatform platform;
    // A failing service's report goes straight to standard error.
    ServiceOptions service_options;
    service_options.output_fd = host::standard_error_fd;
    Services sv(platform, service_options);
    try {
        draw_map_picture_steps(sv, map_picture_step_count);
        draw_flag_marker(sv.drawing, icon_flag);
    } catch (const ProgramExit&) {
        throw std::runtime_error("a drawing service failed");
    }
    return vga::render_frame(sv.screen.state().contents);
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_map = argc == 3 && std::string_view(argv[1]) == "--map";
    if (argc != 2 && !with_map) {
        std::cerr << "usage: make_icons [--map] OUTDIR\n";
        return 2;
    }
    const fs::path out_dir = argv[argc - 1];
    try {
        const vga::IndexedImage map = draw_map();
        if (with_map) tools::write_png_in_place(out_dir / "map.png", map);
        const vga::IndexedImage square = tools::crop(map, icon_square);
        for (const int size_px : icon_sizes_px) {
            const std::string size = std::to_string(size_px);
            tools::write_png_in_place(out_dir / (size + "x" + size) / "apps" / "torveld.png",
                                      tools::scaled_icon(square, size_px));
        }
    } catch (const std::exception& e) {
        std::cerr << "make_icons: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
