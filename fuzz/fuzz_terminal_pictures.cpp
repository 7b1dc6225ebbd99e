// The terminal's answers and pictures: a size record of any size, answers of
// any size read as the terminal back end reads them (the key parser hands
// them to the capabilities), then a few frames shown as pictures on the
// terminal they describe. The picture must keep to its bounds, lie within
// the terminal, and leave a sixel picture's last row above the terminal's;
// nothing but PictureError may be thrown.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "scaling/picture_geometry.h"
#include "pc/vga/colours.h"
#include "backends/terminal/capabilities.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/picture_protocol.h"
#include "backends/terminal/picture_screen.h"
#include "tty/key_parser.h"

namespace {

using namespace torveld;
using namespace torveld::platform::terminal;
using namespace torveld::tty;

std::uint16_t uint16(fuzz::InputReader& in) { return static_cast<std::uint16_t>(in.int16()); }

platform::Frame frame_of_mode(int mode, std::uint8_t seed) {
    platform::Frame f;
    f.mode = mode;
    f.rows = mode == 12 ? 30 : 25;
    f.cell_height_px = mode == 12 ? 16 : 14;
    f.width_px = 640;
    f.height_px = mode == 12 ? 480 : 350;
    f.pixels.resize(static_cast<std::size_t>(f.width_px * f.height_px));
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i / 640 / 9 + seed) % 16);
    f.printed.assign(static_cast<std::size_t>(80 * f.rows), platform::PrintedGlyph{});
    f.palette = vga::default_palette(mode);
    f.generation = 1;
    return f;
}

// The place keeps to the bounds: at most four times 640 x 480 each way,
// within the terminal, sixels above its last row.
void check_place(const PicturePlace& place, const TerminalPixels& t, GraphicsChoice protocol) {
    if (place.size.width_px == 0 && place.size.height_px == 0) return;
    if (place.size.width_px <= 0 || place.size.height_px <= 0) __builtin_trap();
    if (place.size.width_px > largest_picture_size.width_px) __builtin_trap();
    if (place.size.height_px > largest_picture_size.height_px) __builtin_trap();
    if (t.cell.width_px > max_cell.width_px || t.cell.height_px > max_cell.height_px) __builtin_trap();
    const std::int64_t right = std::int64_t{place.column} * t.cell.width_px + place.offset_x_px + place.size.width_px;
    const std::int64_t bottom = std::int64_t{place.row} * t.cell.height_px + place.offset_y_px + place.size.height_px;
    if (right > std::int64_t{t.columns} * t.cell.width_px) __builtin_trap();
    if (protocol == GraphicsChoice::sixel) {
        const std::int64_t sixels_bottom =
            std::int64_t{place.row} * t.cell.height_px + (place.size.height_px + 5) / 6 * 6;
        if (sixels_bottom > std::int64_t{t.rows - 1} * t.cell.height_px) __builtin_trap();
    } else if (bottom > std::int64_t{t.rows} * t.cell.height_px) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    const int columns = uint16(in);
    const int rows = uint16(in);
    const scaling::Size window{uint16(in), uint16(in)};
    const std::uint8_t choice = in.byte();
    const GraphicsChoice protocol = (choice & 1) != 0 ? GraphicsChoice::sixel : GraphicsChoice::kitty;
    const int mode = (choice & 2) != 0 ? 9 : 12;
    const std::uint8_t answer_length = in.byte();

    // The answers, read as the back end reads the terminal's bytes.
    std::vector<std::uint8_t> answer_bytes;
    for (int i = 0; i < answer_length && !in.empty(); ++i) answer_bytes.push_back(in.byte());
    KeySequenceParser parser;
    std::vector<platform::KeyPress> keys;
    std::vector<std::string> answers;
    parser.feed(answer_bytes, keys, &answers);
    parser.flush(keys, &answers);
    TerminalCapabilities capabilities;
    for (const std::string& a : answers) take_answer(a, capabilities);

    TerminalPixels t = terminal_pixels(columns, rows, window, capabilities);
    t.sixel_registers = in.byte();
    check_place(place_picture(t, make_picture_protocol(protocol)->limits(t)), t, protocol);

    // A picture is worked out only for a terminal the show accepts.
    if (columns < 80 || rows < 24) return 0;
    PictureScreen screen(protocol);
    GridWriter writer(ColourDepth::true_colour);
    platform::Frame frame = frame_of_mode(mode, choice);
    for (int step = 0; step < 3; ++step) {
        try {
            screen.show(frame, t, writer);
        } catch (const PictureError&) {
            return 0;
        }
        // The next frame: a band of rows changed where the input says.
        const int top = in.byte() * frame.height_px / 256;
        const int height = 1 + in.byte() % 40;
        for (int y = top; y < std::min(top + height, frame.height_px); ++y) {
            for (int x = 0; x < frame.width_px; ++x) frame.pixels[static_cast<std::size_t>(y * frame.width_px + x)] ^= 5;
        }
        ++frame.generation;
    }
    return 0;
}
