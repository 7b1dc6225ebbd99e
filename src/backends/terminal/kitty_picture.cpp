#include "backends/terminal/kitty_picture.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "codecs/png.h"
#include "backends/terminal/picture_error.h"
#include "tty/terminal_codes.h"

namespace torveld::platform::terminal {

namespace codes = tty::codes;

namespace {

// Kitty takes a picture's data in pieces of at most 4096 bytes of base64.
constexpr std::size_t kitty_chunk = 4096;

// One picture's data in pieces, the keys on the first.
void append_transfer(std::string& out, const std::string& keys, const std::string& data) {
    for (std::size_t at = 0; at == 0 || at < data.size(); at += kitty_chunk) {
        const bool more = at + kitty_chunk < data.size();
        out += "\x1b_G";
        // The first piece carries the keys; the others only say whether more follow.
        out += at == 0 ? keys + (more ? ",m=1" : "") : (more ? "m=1" : "m=0");
        out += ';';
        out.append(data, at, kitty_chunk);
        out += "\x1b\\";
    }
}

// The RGB bytes of a part deflated by zlib.
std::vector<std::uint8_t> deflated_rgb(const PicturePart& part) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(part.colours.size() * 3);
    for (const std::uint32_t c : part.colours) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c)});
    }
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<std::uint8_t> deflated(size);
    if (compress2(deflated.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw PictureError("cannot deflate the picture for kitty");
    }
    deflated.resize(size);
    return deflated;
}

// The bytes of a part as its place and patch number say.
std::string encode_part(const PicturePart& part, const PicturePlace& place, scaling::Size cell, int patch) {
    std::string keys = "a=T,";
    std::string data;
    if (part.exact) {
        std::vector<std::uint8_t> png;
        try {
            png = codecs::encode_png(part.indexed);
        } catch (const std::runtime_error& e) {
            throw PictureError(std::string("cannot encode the picture for kitty: ") + e.what());
        }
        data = base64(png.data(), png.size());
        keys += "f=100";
    } else {
        const std::vector<std::uint8_t> deflated = deflated_rgb(part);
        data = base64(deflated.data(), deflated.size());
        keys += "f=24,o=z,s=" + std::to_string(part.rect.width_px) + ",v=" + std::to_string(part.rect.height_px);
    }
    // q=2: no answers; C=1: the cursor stays; X, Y: the offset inside the cell.
    keys += ",q=2,C=1,i=" + std::to_string(patch + 1) + ",p=1";
    if (patch > 0) keys += ",z=" + std::to_string(patch);
    // The part's corner in the picture's pixels from the place's cell.
    const int x = place.offset_x_px + part.rect.x;
    const int y = place.offset_y_px + part.rect.y;
    keys += ",X=" + std::to_string(x % cell.width_px) + ",Y=" + std::to_string(y % cell.height_px);
    std::string out;
    codes::append_cursor_move(out, place.row + y / cell.height_px, place.column + x / cell.width_px);
    append_transfer(out, keys, data);
    return out;
}

}  // namespace

std::string encode_kitty_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int patch) {
    return encode_part(picture.part(rect), place, cell, patch);
}

std::string encode_kitty(const vga::IndexedImage& scaled, const PicturePlace& place) {
    PicturePart part;
    part.rect = {0, 0, scaled.width_px, scaled.height_px};
    part.indexed = scaled;
    // A place's offsets lie inside its cell: a cell of their size and more
    // leaves them as they are.
    const scaling::Size cell{place.offset_x_px + 1, place.offset_y_px + 1};
    return kitty_delete() + encode_part(part, place, cell, 0);
}

std::string kitty_delete(int patches) {
    std::string out = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
    for (int k = 1; k <= patches; ++k) out += "\x1b_Ga=d,d=I,i=" + std::to_string(k + 1) + ",q=2\x1b\\";
    return out;
}

}  // namespace torveld::platform::terminal
