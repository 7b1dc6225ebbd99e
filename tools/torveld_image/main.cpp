// torveld-image: looks into memory-image files and makes them from pictures.
//
//   torveld-image to-png FILE OUT.png          the file's image block as a mode-9 picture
//   torveld-image from-png [--dither] IN.png OUT
//                                              a memory-image file from any PNG, each pixel
//                                              the nearest of the sixteen mode-9 colours
//   torveld-image info FILE                    the header and the block's size
//   torveld-image -h|--help|--version
//
// Exit status: 0 done, 1 failure (with a message), 2 a bad command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/standard_descriptors.h"
#include "host/write_all.h"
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
    "usage: torveld-image info FILE\n"
    "       torveld-image to-png FILE OUT.png\n"
    "       torveld-image from-png [--dither] IN.png OUT\n"
    "       torveld-image -h|--help|--version\n"
    "Makes and reads the screenshot files of torveld's last page, fmkit.sc1 and\n"
    "fmkit.sc2: memory-image files, a 7-byte header and an image block of four\n"
    "bit planes.\n"
    "\n"
    "info      prints the file's header and the size of its block\n"
    "to-png    writes the block as a picture in the mode-9 colours\n"
    "from-png  makes a memory-image file from a PNG, every pixel the nearest of\n"
    "          the sixteen colours; --dither spreads the colour error instead\n"
    "          (Floyd-Steinberg error diffusion). It refuses a picture wider\n"
    "          than 640 or taller than 350 pixels, or one whose block would not\n"
    "          fit the 32,000-byte image buffer; for the page, a first picture\n"
    "          of at most 90 rows and a second of at most 89 fit above the\n"
    "          framed box\n"
    "-h, --help  shows this help\n"
    "--version   shows the version\n"
    "\n"
    "A screenshot of one's own on the page: torveld-image from-png --dither\n"
    "shot.png fmkit.sc1, then torveld in that folder.\n"
    "\n"
    "Exit status: 0 done, 1 after a failure, with its message, 2 for a bad\n"
    "command line.\n";

// Whether standard output was closed when the tool started: /dev/null
// stands in its place, and what is meant for it fails as it would have.
bool standard_output_was_closed = false;

// Writes text to standard output, every byte of it, or throws: a listing that
// does not reach its reader (a full disk, a closed pipe) is a failure.
void print(std::string_view text) {
    const int error = standard_output_was_closed ? EBADF
                      : host::write_all(host::standard_output_fd, text) ? 0
                                                                        : errno;
    if (error != 0) throw ToolError(std::string("cannot write to standard output: ") + std::strerror(error));
}

// Closes standard output, which a file system may only then say it could not
// write.
void close_standard_output() {
    if (::close(host::standard_output_fd) != 0 && errno != EBADF) {
        throw ToolError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
}

int usage_error(const std::string& why) {
    std::cerr << "torveld-image: " << torveld::charset::printable_text(why) << "\n" << usage_text;
    return exit_usage;
}

// Refuses an output that is the input itself (the same file by device and
// inode: the same name, another name for it, a hard link), which writing
// would replace with what was read from it.
void refuse_output_that_is_input(const std::string& in, const std::string& out) {
    struct stat input {};
    struct stat output {};
    if (::stat(in.c_str(), &input) != 0 || ::stat(out.c_str(), &output) != 0) return;
    if (input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
        throw ToolError(out + ": is the input file " + in + " itself; not written");
    }
}

void to_png(const std::string& file, const std::string& out) {
    refuse_output_that_is_input(file, out);
    const MemoryImage image = read_memory_image(file);
    write_png_file(out, to_mode9_picture(block_of(image, file)));
}

void from_png(const std::string& in, const std::string& out, bool dither) {
    refuse_output_that_is_input(in, out);
    // The size is checked from the header, before a pixel is decoded, and a
    // pipe is read only as far as the largest picture that fits can reach.
    const vga::RgbImage picture =
        read_png_file(in, png_byte_bound(screen_width_px, screen_height_px),
                      [&](std::uint32_t width_px, std::uint32_t height_px) { check_fits(width_px, height_px, in); });
    const std::vector<std::uint8_t> file = make_memory_image_file(encode_image_block(to_block_pixels(picture, dither)));
    // Whole or not at all, and never into anything but a regular file.
    host::write_output_file(out, std::as_bytes(std::span(file)));
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("no command given");
    const std::string& command = args[0];
    const bool help = command == "--help" || command == "-h" || command == "help";
    if ((help || command == "--version") && args.size() > 1) return usage_error(command + " takes no argument");
    if (help) {
        print(usage_text);
        return exit_ok;
    }
    if (command == "--version") {
        print("torveld-image " TORVELD_VERSION "\n");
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
        print(describe(read_memory_image(args[1])));
    } else {
        return usage_error("unknown command " + command);
    }
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away makes a write fail (EPIPE), told like any other.
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything opens a file: a closed standard descriptor would be
    // handed to it.
    const host::StandardDescriptors standard = host::open_missing_standard_descriptors();
    standard_output_was_closed = standard.were_closed[1];
    try {
        const int status = run(std::vector<std::string>(argv + 1, argv + argc));
        if (status == exit_ok) close_standard_output();
        return status;
    } catch (const std::exception& e) {
        // ToolError, the PNG files' and the output file's errors all name the
        // file and the cause.
        std::cerr << "torveld-image: " << torveld::charset::printable_text(e.what()) << '\n';
        return exit_failure;
    }
}
