// TEMPORARY: a minimal write_png and read_png through libpng's simplified API,
// so the image tools build on this branch. The real implementation replaces
// this file.
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/vga/png.h"

namespace torveld::platform::vga {

namespace {

constexpr png_uint_32 max_pixels = 1u << 26;
static_assert(sizeof(Rgb) == 3, "RgbImage pixels are copied as packed bytes");

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause) {
    throw std::runtime_error(path.string() + ": " + cause);
}

}  // namespace

void write_png(const std::filesystem::path& path, const IndexedImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width_px);
    png.height = static_cast<png_uint_32>(image.height_px);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
    std::uint8_t colormap[16 * 3];
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        colormap[i * 3] = image.palette[i].r;
        colormap[i * 3 + 1] = image.palette[i].g;
        colormap[i * 3 + 2] = image.palette[i].b;
    }
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, colormap) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        fail(path, cause);
    }
}

RgbImage read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) fail(path, png.message);
    if (png.width == 0 || png.height == 0 || png.width > max_pixels / png.height) {
        png_image_free(&png);
        fail(path, "picture too large");
    }
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width_px = static_cast<int>(png.width);
    image.height_px = static_cast<int>(png.height);
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
    const png_color background{0, 0, 0};
    if (png_image_finish_read(&png, &background, bytes.data(), 0, nullptr) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        fail(path, cause);
    }
    image.pixels.resize(static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px));
    std::memcpy(image.pixels.data(), bytes.data(), bytes.size());
    return image;
}

}  // namespace torveld::platform::vga
