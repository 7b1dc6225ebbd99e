// A stand-in for the PNG unit until the real one is in: libpng's simplified
// interface, writing a 16-entry colour-mapped file and reading any PNG as RGB.
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/vga/png.h"

namespace torveld::platform::vga {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, const png_image& image) {
    throw std::runtime_error(std::string(what) + " " + path.string() + ": " + image.message);
}

}  // namespace

void write_png(const std::filesystem::path& path, const IndexedImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width_px);
    png.height = static_cast<png_uint_32>(image.height_px);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = 16;
    std::uint8_t colour_map[16 * 3];
    for (std::size_t i = 0; i < 16; ++i) {
        colour_map[i * 3] = image.palette[i].r;
        colour_map[i * 3 + 1] = image.palette[i].g;
        colour_map[i * 3 + 2] = image.palette[i].b;
    }
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width_px, colour_map) == 0) {
        fail(path, "cannot write", png);
    }
}

RgbImage read_png(const std::filesystem::path& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) fail(path, "cannot read", png);
    png.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width_px = static_cast<int>(png.width);
    result.height_px = static_cast<int>(png.height);
    result.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    if (png_image_finish_read(&png, nullptr, result.pixels.data(), 0, nullptr) == 0) fail(path, "cannot read", png);
    return result;
}

}  // namespace torveld::platform::vga
