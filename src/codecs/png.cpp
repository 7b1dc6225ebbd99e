#include "codecs/png.h"
#include "codecs/png_header.h"
#include "codecs/png_smallest.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace torveld::codecs {

namespace {

[[noreturn]] void fail_to_read(const std::string& cause) { throw std::runtime_error("cannot read PNG: " + cause); }

// Where libpng's error callback leaves its message before it jumps back,
// and whether an allocation of libpng's or zlib's failed, which they report
// in words of their own.
struct ErrorSink {
    char message[256] = "unknown libpng error";
    bool out_of_memory = false;
};

// libpng's allocator, through which zlib's allocations go too: it notes a
// failure, so that it is told as memory running out.
png_voidp allocate_for_png(png_structp png, png_alloc_size_t size) {
    void* memory = std::malloc(size);
    if (memory == nullptr) static_cast<ErrorSink*>(png_get_mem_ptr(png))->out_of_memory = true;
    return memory;
}

void free_for_png(png_structp, png_voidp memory) { std::free(memory); }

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
    if (!appended) {
        static_cast<ErrorSink*>(png_get_error_ptr(png))->out_of_memory = true;
        png_error(png, "out of memory");
    }
}

void flush_nothing(png_structp) {}

// Sixteen colours fit four bits.
constexpr int bits_per_pixel = 4;
// The most compressed bytes in one IDAT chunk: more than a screen of the show
// takes (about 9 KiB), little memory.
constexpr std::size_t compressed_chunk_bytes = 16 * 1024;

// What is encoded: the size, the colours, and each row's bytes as libpng is
// to take them, packed two pixels a byte or one colour number a byte.
struct PngSource {
    int width_px = 0;
    int height_px = 0;
    const std::array<platform::Rgb, 16>* palette = nullptr;
    bool packed = false;
    std::function<const std::uint8_t*(int y)> row;  // never throws
};

// The header, the palette, the compressed rows made beforehand (by
// smallest_png) in one IDAT chunk, and the end: libpng writes the chunks, as
// it takes no stream of its own for the rows.
void write_made_chunks(png_structp png, png_infop info, const PngSource& source, const SmallestPng& made) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.width_px), static_cast<png_uint_32>(source.height_px),
                 made.bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (std::size_t i = 0; i < made.palette.size(); ++i) {
        palette[i] = {made.palette[i].r, made.palette[i].g, made.palette[i].b};
    }
    png_set_PLTE(png, info, palette, static_cast<int>(made.palette.size()));
    png_write_info(png, info);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), made.idat.data(), made.idat.size());
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
}

// The libpng part of encoding, kept apart because libpng reports errors by
// longjmp: nothing here has a destructor that such a jump could skip. Returns
// false with the cause in `sink` on an error.
bool encode_png_stream(std::vector<std::uint8_t>& buffer, const PngSource& source, const SmallestPng* made,
                       ErrorSink& sink) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning, &sink,
                                                allocate_for_png, free_for_png);
    if (png == nullptr) {
        sink.out_of_memory = true;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        sink.out_of_memory = true;
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &buffer, append_to_buffer, flush_nothing);
    if (made != nullptr) {
        write_made_chunks(png, info, source, *made);
        png_destroy_write_struct(&png, &info);
        return true;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.width_px), static_cast<png_uint_32>(source.height_px),
                 bits_per_pixel, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // One IDAT chunk for a screen's compressed pixels, rather than one per
    // 8 KiB, each with its own 12 bytes of framing.
    png_set_compression_buffer_size(png, compressed_chunk_bytes);
    png_color palette[16];
    for (std::size_t i = 0; i < 16; ++i) {
        const platform::Rgb& c = (*source.palette)[i];
        palette[i] = {c.r, c.g, c.b};
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    // Rows of one colour number a byte are packed by libpng, two into each.
    if (!source.packed) png_set_packing(png);
    for (int y = 0; y < source.height_px; ++y) {
        // libpng only reads the row; its API is not const-correct.
        png_write_row(png, const_cast<png_bytep>(source.row(y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Row y's colour numbers, one a byte, from the source's row.
void unpack_row(const PngSource& source, int y, std::uint8_t* numbers) {
    const std::uint8_t* row = source.row(y);
    const auto width = static_cast<std::size_t>(source.width_px);
    if (!source.packed) {
        std::memcpy(numbers, row, width);
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        numbers[x] = static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0f);
    }
}

std::vector<std::uint8_t> encode(const PngSource& source, PngCompression compression) {
    std::vector<std::uint8_t> buffer;
    ErrorSink sink;
    SmallestPng made;
    if (compression == PngCompression::smallest) {
        try {
            made = smallest_png(source.width_px, source.height_px, *source.palette,
                                [&](int y, std::uint8_t* numbers) { unpack_row(source, y, numbers); });
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("cannot write PNG: out of memory");
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("cannot write PNG: ") + e.what());
        }
    }
    if (!encode_png_stream(buffer, source, compression == PngCompression::smallest ? &made : nullptr, sink)) {
        const std::string cause = sink.out_of_memory ? "out of memory" : sink.message;
        throw std::runtime_error("cannot write PNG: " + cause);
    }
    return buffer;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const vga::IndexedImage& image, PngCompression compression) {
    if (image.width_px <= 0 || image.height_px <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px)) {
        throw std::runtime_error("cannot write an image whose pixels do not fill its size");
    }
    for (const std::uint8_t p : image.pixels) {
        if (p >= 16) {
            throw std::runtime_error("cannot write colour number " + std::to_string(p) +
                                     ", beyond the 16-colour palette");
        }
    }
    const auto width = static_cast<std::size_t>(image.width_px);
    return encode({image.width_px, image.height_px, &image.palette, false,
                   [&](int y) { return image.pixels.data() + static_cast<std::size_t>(y) * width; }},
                  compression);
}

std::vector<std::uint8_t> encode_png(vga::Size size, const std::array<platform::Rgb, 16>& palette,
                                     const PngPackedRows& rows, PngCompression compression) {
    if (size.width_px <= 0 || size.height_px <= 0) {
        throw std::runtime_error("cannot write an image of no pixels");
    }
    const std::size_t row_bytes = (static_cast<std::size_t>(size.width_px) + 1) / 2;
    for (int y = 0; y < size.height_px; ++y) {
        if (rows(y).size() != row_bytes) {
            throw std::runtime_error("cannot write a row of " + std::to_string(rows(y).size()) + " bytes for " +
                                     std::to_string(size.width_px) + " pixels");
        }
    }
    return encode({size.width_px, size.height_px, &palette, true, [&](int y) { return rows(y).data(); }}, compression);
}

namespace {

// Begins reading with libpng's simplified API, which keeps its errors in the
// structure itself: the header is read, no pixel yet.
void begin_reading(png_image& png, std::span<const std::uint8_t> bytes) {
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        fail_to_read(cause);
    }
}

}  // namespace

PngSize png_size(std::span<const std::uint8_t> bytes) {
    png_image png;
    begin_reading(png, bytes);
    const PngSize size{png.width, png.height};
    png_image_free(&png);
    return size;
}

vga::RgbImage decode_png(std::span<const std::uint8_t> bytes) {
    png_image png;
    begin_reading(png, bytes);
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
