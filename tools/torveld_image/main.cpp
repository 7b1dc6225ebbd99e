// torveld-image: looks into memory-image files and makes them from pictures.
//
//   torveld-image to-png FILE OUT.png          the file's image block as a mode-9 picture
//   torveld-image from-png [--dither] IN.png OUT
//                                              a memory-image file from any PNG, each pixel
//                                              the nearest of the sixteen mode-9 colours
//   torveld-image info FILE                    the header and the block's size
//
// Exit status: 0 done, 1 failure (with a message), 2 a bad command line.
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "image_convert.h"
#include "pc/charset/printable_text.h"
#include "png_file.h"

namespace {

using namespace torveld;
using namespace torveld::image_tool;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage: torveld-image to-png FILE OUT.png\n"
    "       torveld-image from-png [--dither] IN.png OUT\n"
    "       torveld-image info FILE\n"
    "       torveld-image --help\n"
    "\n"
    "to-png    writes the image block of a memory-image file as a PNG in the mode-9 colours\n"
    "from-png  makes a memory-image file from a PNG of at most 640 x 350 pixels whose block\n"
    "          fits in 32000 bytes; --dither spreads the colour error (Floyd-Steinberg)\n"
    "info      prints the file's header and the size of its block\n"
    "--help    shows this help\n";

int usage_error(const std::string& why) {
    std::cerr << "torveld-image: " << torveld::charset::printable_text(why) << "\n" << usage_text;
    return exit_usage;
}

void to_png(const std::string& file, const std::string& out) {
    const MemoryImage image = read_memory_image(file);
    write_png_file(out, to_mode9_picture(block_of(image, file)));
}

void from_png(const std::string& in, const std::string& out, bool dither) {
    const vga::RgbImage picture = read_png_file(in);
    check_fits(picture.width_px, picture.height_px, in);
    const std::vector<std::uint8_t> file = make_memory_image_file(encode_image_block(to_block_pixels(picture, dither)));
    // Whole or not at all, and never into anything but a regular file.
    host::write_output_file(out, std::as_bytes(std::span(file)));
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usage_text;
        return exit_ok;
    }
    if (command == "to-png") {
        if (args.size() != 3) return usage_error("to-png takes FILE and OUT.png");
        to_png(args[1], args[2]);
    } else if (command == "from-png") {
        std::vector<std::string> names;
        bool dither = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--dither") {
                dither = true;
            } else if (args[i].starts_with("--")) {
                return usage_error("unknown option " + args[i]);
            } else {
                names.push_back(args[i]);
            }
        }
        if (names.size() != 2) return usage_error("from-png takes IN.png and OUT");
        from_png(names[0], names[1], dither);
    } else if (command == "info") {
        if (args.size() != 2) return usage_error("info takes FILE");
        std::cout << describe(read_memory_image(args[1]));
    } else {
        return usage_error("unknown command " + command);
    }
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // ToolError, the PNG files' and the output file's errors all name the
        // file and the cause.
        std::cerr << "torveld-image: " << torveld::charset::printable_text(e.what()) << '\n';
        return exit_failure;
    }
}
