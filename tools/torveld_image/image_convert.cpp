#include "image_convert.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "pc/vga/colours.h"

namespace torveld::image_tool {

namespace fs = std::filesystem;

namespace {

constexpr int mode9 = 9;

std::string hex_word(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Squared distance between two colours, each channel 0-255.
double distance(const std::array<double, 3>& a, const platform::Rgb& b) {
    const double dr = a[0] - b.r;
    const double dg = a[1] - b.g;
    const double db = a[2] - b.b;
    return dr * dr + dg * dg + db * db;
}

std::uint8_t nearest(const std::array<double, 3>& colour, const std::array<platform::Rgb, 16>& palette) {
    std::uint8_t best = 0;
    double best_distance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double d = distance(colour, palette[i]);
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

}  // namespace

MemoryImage read_memory_image(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        throw ToolError(path.string() + ": " + (fs::exists(path, error) ? "not a regular file" : "no such file"));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path.string() + ": cannot be opened for reading");
    MemoryImage file;
    file.file_bytes = fs::file_size(path, error);
    std::array<std::uint8_t, memory_image_header_bytes> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (static_cast<std::size_t>(in.gcount()) < header.size()) {
        throw ToolError(path.string() + ": " + std::to_string(in.gcount()) +
                        " bytes, shorter than the 7-byte header of a memory-image file");
    }
    file.header = read_memory_image_header(header);
    if (file.header.signature != memory_image_signature) {
        char signature[8];
        std::snprintf(signature, sizeof signature, "0x%02X", file.header.signature);
        throw ToolError(path.string() + ": not a memory-image file (first byte " + signature + ", not 0xFD)");
    }
    file.image.resize(file.header.length);
    in.read(reinterpret_cast<char*>(file.image.data()), static_cast<std::streamsize>(file.image.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < file.image.size()) {
        throw ToolError(path.string() + ": the header gives " + std::to_string(file.image.size()) +
                        " image bytes, but only " + std::to_string(got) + " follow");
    }
    return file;
}

BlockPixels block_of(const MemoryImage& file, const fs::path& path) {
    if (file.image.size() < image_block_header_bytes) {
        throw ToolError(path.string() + ": the image is " + std::to_string(file.image.size()) +
                        " bytes, too short for an image block");
    }
    const std::uint16_t width = read_word(file.image, 0);
    const std::uint16_t height = read_word(file.image, 2);
    if (width == 0 || height == 0) {
        throw ToolError(path.string() + ": the image block is empty (" + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels)");
    }
    std::optional<BlockPixels> block = decode_image_block(file.image);
    if (!block) {
        throw ToolError(path.string() + ": a block of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels needs " + std::to_string(image_block_bytes(width, height)) +
                        " bytes, but the image holds " + std::to_string(file.image.size()));
    }
    return std::move(*block);
}

vga::IndexedImage to_mode9_picture(const BlockPixels& block) {
    return vga::IndexedImage{block.width_px, block.height_px, block.pixels,
                                       vga::default_palette(mode9)};
}

BlockPixels to_block_pixels(const vga::RgbImage& picture, bool dither) {
    const std::array<platform::Rgb, 16> palette = vga::default_palette(mode9);
    const auto width = static_cast<std::size_t>(picture.width_px);
    const auto height = static_cast<std::size_t>(picture.height_px);
    std::vector<std::array<double, 3>> colours(width * height);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const platform::Rgb& c = picture.pixels[i];
        colours[i] = {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b)};
    }
    BlockPixels block{picture.width_px, picture.height_px, std::vector<std::uint8_t>(width * height)};
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t i = y * width + x;
            const std::uint8_t chosen = nearest(colours[i], palette);
            block.pixels[i] = chosen;
            if (!dither) continue;
            const std::array<double, 3> error{colours[i][0] - palette[chosen].r, colours[i][1] - palette[chosen].g,
                                              colours[i][2] - palette[chosen].b};
            auto spread = [&](std::size_t to_x, std::size_t to_y, double share) {
                if (to_x >= width || to_y >= height) return;
                for (std::size_t c = 0; c < 3; ++c) colours[to_y * width + to_x][c] += error[c] * share;
            };
            spread(x + 1, y, 7.0 / 16);
            spread(x - 1, y + 1, 3.0 / 16);  // x - 1 wraps past width at x = 0 and is skipped
            spread(x, y + 1, 5.0 / 16);
            spread(x + 1, y + 1, 1.0 / 16);
        }
    }
    return block;
}

void check_fits(std::uint64_t width_px, std::uint64_t height_px, const fs::path& path) {
    const std::string size = std::to_string(width_px) + " x " + std::to_string(height_px) + " pixels";
    if (width_px > screen_width_px || height_px > screen_height_px) {
        throw ToolError(path.string() + ": " + size + " is larger than the 640 x 350 screen of mode 9");
    }
    const std::size_t bytes = image_block_bytes(static_cast<std::size_t>(width_px), static_cast<std::size_t>(height_px));
    if (bytes > image_buffer_bytes) {
        throw ToolError(path.string() + ": a block of " + size + " takes " + std::to_string(bytes) +
                        " bytes, more than the 32000 bytes of the image buffer");
    }
}

std::string describe(const MemoryImage& file) {
    std::ostringstream out;
    const std::uintmax_t used = memory_image_header_bytes + file.image.size();
    out << "signature  0xFD\n"
        << "segment    " << hex_word(file.header.segment) << '\n'
        << "offset     " << hex_word(file.header.offset) << '\n'
        << "length     " << file.header.length << " bytes\n"
        << "file       " << file.file_bytes << " bytes, " << (file.file_bytes - used) << " after the image\n";
    if (file.image.size() < image_block_header_bytes) {
        out << "block      none (the image is shorter than a block's 4-byte header)\n";
        return out.str();
    }
    const std::uint16_t width = read_word(file.image, 0);
    const std::uint16_t height = read_word(file.image, 2);
    const std::size_t needed = image_block_bytes(width, height);
    out << "block      " << width << " x " << height << " pixels, " << needed << " bytes";
    if (needed > file.image.size()) out << " (the image holds only " << file.image.size() << ")";
    out << '\n';
    out << "fits       " << (needed <= image_buffer_bytes ? "the image buffer" : "not the image buffer") << "; "
        << (width >= 1 && height >= 1 && width <= screen_width_px && height <= screen_height_px
                ? "the mode-9 screen"
                : "not the mode-9 screen")
        << '\n';
    return out.str();
}

}  // namespace torveld::image_tool
