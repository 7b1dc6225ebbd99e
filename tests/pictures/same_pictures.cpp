// Compares two pictures as a viewer sees them: two PNGs pixel for pixel, two
// GIFs frame by frame (the screen each frame leaves, and how long it stays),
// so that two encodings of the same pictures count as the same.
//
//   same_pictures A B    exit 0 when they show the same, 1 when they do not
//                        (the first difference on standard error), 2 for a
//                        bad command line or a file that cannot be read
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "gif_reader.h"
#include "png_file.h"

namespace {

using torveld::vga::RgbImage;

bool same_png(const std::filesystem::path& a, const std::filesystem::path& b) {
    const RgbImage left = torveld::image_tool::read_png_file(a);
    const RgbImage right = torveld::image_tool::read_png_file(b);
    if (left.width_px != right.width_px || left.height_px != right.height_px) {
        std::cerr << "sizes differ: " << left.width_px << " x " << left.height_px << " and " << right.width_px
                  << " x " << right.height_px << '\n';
        return false;
    }
    for (std::size_t i = 0; i < left.pixels.size(); ++i) {
        if (!(left.pixels[i] == right.pixels[i])) {
            std::cerr << "pixel " << i % static_cast<std::size_t>(left.width_px) << ", "
                      << i / static_cast<std::size_t>(left.width_px) << " differs\n";
            return false;
        }
    }
    return true;
}

bool same_gif(const std::filesystem::path& a, const std::filesystem::path& b) {
    const torveld::test::GifRead left = torveld::test::read_gif(a);
    const torveld::test::GifRead right = torveld::test::read_gif(b);
    if (left.width_px != right.width_px || left.height_px != right.height_px ||
        left.frames.size() != right.frames.size() || left.loop_count != right.loop_count) {
        std::cerr << "screens or frame counts differ: " << left.width_px << " x " << left.height_px << " in "
                  << left.frames.size() << " frames and " << right.width_px << " x " << right.height_px << " in "
                  << right.frames.size() << '\n';
        return false;
    }
    torveld::test::GifScreen left_screen(left);
    torveld::test::GifScreen right_screen(right);
    for (std::size_t i = 0; i < left.frames.size(); ++i) {
        left_screen.draw(left.frames[i]);
        right_screen.draw(right.frames[i]);
        if (left.frames[i].delay_hundredths != right.frames[i].delay_hundredths ||
            left_screen.pixels() != right_screen.pixels()) {
            std::cerr << "frame " << i + 1 << " differs\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: same_pictures A B\n";
        return 2;
    }
    const std::filesystem::path a = argv[1], b = argv[2];
    try {
        const bool same = a.extension() == ".gif" ? same_gif(a, b) : same_png(a, b);
        return same ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "same_pictures: " << e.what() << '\n';
        return 2;
    }
}
