#include "pc/codecs/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace torveld::codecs {

namespace {

[[noreturn]] void fail_to_read(const std::string& cause) { throw std::runtime_error("cannot read PNG: " + cause); }

// Where libpng's error callback leaves its message before it jumps back.
struct ErrorSink {
    char message[256] = "unknown libpng error";
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's write callback: appends to the byte vector. An allocation that
// fails becomes a libpng error, as no exception may cross libpng's C frames.
void append_to_buffer(png_structp png, png_bytep data, png_size_t size) {
    auto* buffer = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    // The error is raised outside the handler: png_error leaves by longjmp,
    // which must not jump out of a catch block.
    bool appended = true;
    try {
        buffer->insert(buffer->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// The libpng part of encoding, kept apart because libpng reports errors by
// longjmp: nothing here has a destructor that such a jump could skip. Returns
// false with the cause in `sink` on an error.
bool encode_png_stream(std::vector<std::uint8_t>& buffer, const vga::IndexedImage& image, ErrorSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &buffer, append_to_buffer, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width_px), static_cast<png_uint_32>(image.height_px), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = {image.palette[static_cast<std::size_t>(i)].r, image.palette[static_cast<std::size_t>(i)].g,
                      image.palette[static_cast<std::size_t>(i)].b};
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < image.height_px; ++y) {
        // libpng only reads the row; its API is not const-correct.
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width_px));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const vga::IndexedImage& image) {
    if (image.width_px <= 0 || image.height_px <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px)) {
        throw std::runtime_error("cannot write an image whose pixels do not fill its size");
    }
    for (const std::uint8_t p : image.pixels) {
        if (p >= 16) {
            throw std::runtime_error("cannot write colour number " + std::to_string(p) + ", beyond the 16-colour palette");
        }
    }
    std::vector<std::uint8_t> buffer;
    ErrorSink sink;
    if (!encode_png_stream(buffer, image, sink)) throw std::runtime_error(std::string("cannot write PNG: ") + sink.message);
    return buffer;
}

vga::RgbImage decode_png(std::span<const std::uint8_t> bytes) {
    // The simplified API keeps its errors in the structure itself.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        fail_to_read(cause);
    }
    // The size is known from the header alone: a picture that claims huge
    // dimensions is refused before anything is allocated for it.
    if (static_cast<std::uint64_t>(png.width) * png.height > max_decoded_pixels) {
        png_image_free(&png);
        fail_to_read(std::to_string(png.width) + " x " + std::to_string(png.height) + " pixels is too large");
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    const png_color black{0, 0, 0};
    if (png_image_finish_read(&png, &black, rgb.data(), 0, nullptr) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        fail_to_read(cause);
    }
    vga::RgbImage image;
    image.width_px = static_cast<int>(png.width);
    image.height_px = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    return image;
}

}  // namespace torveld::codecs
