#include "platform/terminal/picture.h"

#include <sixel.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/codecs/png.h"
#include "pc/scaling/nearest_scale.h"

namespace torveld::platform::terminal {

namespace {

// The kitty picture's id and placement id: the show has one picture at a time.
constexpr std::string_view kitty_ids = "i=1,p=1";
// Kitty takes a picture's data in pieces of at most 4096 bytes of base64.
constexpr std::size_t kitty_chunk = 4096;

void append_cursor_move(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

int append_sixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

struct SixelRelease {
    void operator()(sixel_output_t* o) const { sixel_output_unref(o); }
    void operator()(sixel_dither_t* d) const { sixel_dither_unref(d); }
};

}  // namespace

PicturePlace place_picture(scaling::Size picture, const TerminalPixels& t, PictureProtocol protocol) {
    if (t.cell.width_px <= 0 || t.cell.height_px <= 0 || t.columns <= 0 || t.rows <= 0) return {};
    const bool sixel = protocol == PictureProtocol::sixel;
    scaling::Size area{t.columns * t.cell.width_px, (sixel ? t.rows - 1 : t.rows) * t.cell.height_px};
    if (sixel && t.sixel_max.width_px > 0) area.width_px = std::min(area.width_px, t.sixel_max.width_px);
    if (sixel && t.sixel_max.height_px > 0) area.height_px = std::min(area.height_px, t.sixel_max.height_px);
    if (area.width_px <= 0 || area.height_px <= 0) return {};
    const scaling::Rect r = scaling::picture_rect(area, picture, true);
    // Centred in the whole text area (the sixel limit only bounds the size).
    const int x = (t.columns * t.cell.width_px - r.width_px) / 2;
    const int y = ((sixel ? t.rows - 1 : t.rows) * t.cell.height_px - r.height_px) / 2;
    PicturePlace place;
    place.column = x / t.cell.width_px;
    place.row = y / t.cell.height_px;
    if (!sixel) {
        place.offset_x_px = x % t.cell.width_px;
        place.offset_y_px = y % t.cell.height_px;
    }
    place.size = {r.width_px, r.height_px};
    return place;
}

vga::IndexedImage scale_picture(const vga::IndexedImage& image, scaling::Size size) {
    vga::IndexedImage out;
    out.palette = image.palette;
    if (size.width_px <= 0 || size.height_px <= 0 || image.width_px <= 0 || image.height_px <= 0) return out;
    out.width_px = size.width_px;
    out.height_px = size.height_px;
    out.pixels.resize(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    const auto columns = scaling::nearest_sources(image.width_px, size.width_px, scaling::Sampling::exact_centre);
    const auto rows = scaling::nearest_sources(image.height_px, size.height_px, scaling::Sampling::exact_centre);
    auto target = out.pixels.begin();
    for (const int source_row : rows) {
        const auto source = image.pixels.begin() + static_cast<std::ptrdiff_t>(source_row) * image.width_px;
        for (const int source_column : columns) *target++ = source[source_column];
    }
    return out;
}

// Base64 by hand: twenty lines, where a library would add a dependency for
// one function.
std::string base64(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, size - i);
        std::uint32_t word = std::uint32_t{data[i]} << 16;
        if (n > 1) word |= std::uint32_t{data[i + 1]} << 8;
        if (n > 2) word |= data[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? alphabet[(word >> (18 - 6 * k)) & 63u] : '=';
        }
    }
    return out;
}

std::string encode_kitty(const vga::IndexedImage& scaled, const PicturePlace& place) {
    // A palette PNG: one byte a pixel before deflating, a third of RGB's.
    const std::vector<std::uint8_t> png = codecs::encode_png(scaled);
    const std::string data = base64(png.data(), png.size());
    std::string out = kitty_delete();
    append_cursor_move(out, place.row, place.column);
    // a=T: send and show; f=100: PNG; q=2: no answers; C=1: the cursor
    // stays; X, Y: the offset inside the cell.
    std::string keys = "a=T,f=100,q=2,C=1,";
    keys += kitty_ids;
    keys += ",X=" + std::to_string(place.offset_x_px) + ",Y=" + std::to_string(place.offset_y_px);
    for (std::size_t at = 0; at == 0 || at < data.size(); at += kitty_chunk) {
        const bool more = at + kitty_chunk < data.size();
        out += "\x1b_G";
        // The first piece carries the keys; the others only say whether more follow.
        out += at == 0 ? keys + (more ? ",m=1" : "") : (more ? "m=1" : "m=0");
        out += ';';
        out.append(data, at, kitty_chunk);
        out += "\x1b\\";
    }
    return out;
}

std::string kitty_delete() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

// The sixels come from libsixel, with the picture's sixteen colours as the
// colour registers: its pixels are register numbers already, so no colour is
// approximated (libsixel writes each register in percent, 170 as 67 %).
std::string encode_sixel(const vga::IndexedImage& scaled, const PicturePlace& place) {
    std::string out;
    append_cursor_move(out, place.row, place.column);
    if (scaled.pixels.empty()) return out;
    sixel_output_t* raw_output = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&raw_output, append_sixel, &out, nullptr))) {
        throw std::runtime_error("cannot start a sixel picture");
    }
    const std::unique_ptr<sixel_output_t, SixelRelease> output(raw_output);
    sixel_dither_t* raw_dither = nullptr;
    if (SIXEL_FAILED(sixel_dither_new(&raw_dither, 16, nullptr))) {
        throw std::runtime_error("cannot start a sixel picture");
    }
    const std::unique_ptr<sixel_dither_t, SixelRelease> dither(raw_dither);
    std::array<unsigned char, 16 * 3> registers{};
    for (std::size_t i = 0; i < 16; ++i) {
        registers[3 * i] = scaled.palette[i].r;
        registers[3 * i + 1] = scaled.palette[i].g;
        registers[3 * i + 2] = scaled.palette[i].b;
    }
    sixel_dither_set_palette(dither.get(), registers.data());
    sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_PAL8);
    std::vector<unsigned char> pixels(scaled.pixels.begin(), scaled.pixels.end());
    if (SIXEL_FAILED(sixel_encode(pixels.data(), scaled.width_px, scaled.height_px, 8, dither.get(), output.get()))) {
        throw std::runtime_error("cannot encode the picture as sixels");
    }
    return out;
}

}  // namespace torveld::platform::terminal
