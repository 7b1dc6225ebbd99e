// make_screenshots OUTDIR: draws the two screenshots of the advertised game
// with the system's own drawing and text services in screen mode 9, reads
// each back from the screen as an ImageBlock and writes it as a memory-image
// file: OUTDIR/fmkit.sc1 (the battle) and OUTDIR/fmkit.sc2 (the editor).
// Exit status 0, 1 when a picture cannot be drawn or written, 2 for usage.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>

#include "host/output_file.h"
#include "host/write_all.h"
#include "backends/headless/headless_platform.h"
#include "scenes.h"
#include "services/image_block.h"
#include "services/program_exit.h"
#include "services/services.h"

namespace {

namespace fs = std::filesystem;
using namespace torveld;

// The rectangle at the screen's top left as an ImageBlock.
std::vector<std::uint8_t> read_back(const ScreenState& state, int width_px, int height_px) {
    BlockPixels picture{width_px, height_px, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width_px * height_px));
    for (int y = 0; y < height_px; ++y) {
        for (int x = 0; x < width_px; ++x) picture.pixels.push_back(state.pixel(x, y));
    }
    return encode_image_block(picture);
}

void make_screenshot(Services& sv, void (*draw)(screenshots::Painter&), int width_px, int height_px,
                     const fs::path& path) {
    // A freshly cleared screen for each picture.
    sv.screen.set_screen_mode(0);
    sv.screen.set_screen_mode(9);
    screenshots::Painter painter(sv);
    draw(painter);
    const std::vector<std::uint8_t> block = read_back(sv.screen.state(), width_px, height_px);
    if (block.size() > ImageBuffer::bytes) throw std::length_error("the picture does not fit in the ImageBuffer");
    // The show always loads with an offset, so the header's address is never
    // used: it is left at 0:0. Whole or not at all.
    const std::vector<std::uint8_t> file = make_memory_image_file(block);
    host::write_output_file(path, std::as_bytes(std::span(file)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_screenshots OUTDIR\n";
        return 2;
    }
    const fs::path out_dir = argv[1];
    try {
        fs::create_directories(out_dir);
        platform::HeadlessPlatform platform;
        // A failing service's report goes straight to standard error.
        ServiceOptions service_options;
        service_options.output_fd = host::standard_error_fd;
        Services sv(platform, service_options);
        make_screenshot(sv, screenshots::draw_battle_scene, screenshots::battle_width_px,
                        screenshots::battle_height_px, out_dir / "fmkit.sc1");
        make_screenshot(sv, screenshots::draw_editor_scene, screenshots::editor_width_px,
                        screenshots::editor_height_px, out_dir / "fmkit.sc2");
    } catch (const ProgramExit&) {
        std::cerr << "\nmake_screenshots: a drawing service failed\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "make_screenshots: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
