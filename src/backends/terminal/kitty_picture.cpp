#include "backends/terminal/kitty_picture.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "codecs/png.h"
#include "backends/terminal/kitty_deflate.h"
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

// The PNG of an exact part, in base64.
std::string png_data(const vga::IndexedImage& indexed) {
    std::vector<std::uint8_t> png;
    try {
        png = codecs::encode_png(indexed);
    } catch (const std::runtime_error& e) {
        throw PictureError(std::string("cannot encode the picture for kitty: ") + e.what());
    }
    return base64(png.data(), png.size());
}

// The deflated RGB bytes of `rect` of a picture that is not exact, read
// from its scaled colours where they are kept, in base64.
std::string rgb_data(const ScaledPicture& picture, scaling::Rect rect) {
    const auto pitch = static_cast<std::size_t>(picture.size().width_px);
    const std::uint32_t* corner =
        picture.colours().data() + static_cast<std::size_t>(rect.y) * pitch + static_cast<std::size_t>(rect.x);
    std::vector<std::uint8_t> deflated;
    try {
        deflated = deflate_rgb_rows(corner, pitch, rect.width_px, rect.height_px);
    } catch (const std::bad_alloc&) {
        throw PictureError("cannot deflate the picture for kitty: out of memory");
    }
    return base64(deflated.data(), deflated.size());
}

// The bytes of a part as its place and patch number say: `data`, the part's
// pixels in base64, as `format` says.
std::string encode_part(const std::string& format, const std::string& data, scaling::Rect rect,
                        const PicturePlace& place, scaling::Size cell, int patch) {
    std::string keys = "a=T," + format;
    // q=2: no answers; C=1: the cursor stays; X, Y: the offset inside the cell.
    keys += ",q=2,C=1,i=" + std::to_string(patch + 1) + ",p=1";
    if (patch > 0) keys += ",z=" + std::to_string(patch);
    // The part's corner in the picture's pixels from the place's cell.
    const int x = place.offset_x_px + rect.x;
    const int y = place.offset_y_px + rect.y;
    keys += ",X=" + std::to_string(x % cell.width_px) + ",Y=" + std::to_string(y % cell.height_px);
    std::string out;
    codes::append_cursor_move(out, place.row + y / cell.height_px, place.column + x / cell.width_px);
    append_transfer(out, keys, data);
    return out;
}

}  // namespace

std::string encode_kitty_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int patch) {
    if (picture.exact()) return encode_part("f=100", png_data(picture.part(rect).indexed), rect, place, cell, patch);
    const std::string format = "f=24,o=z,s=" + std::to_string(rect.width_px) + ",v=" + std::to_string(rect.height_px);
    return encode_part(format, rgb_data(picture, rect), rect, place, cell, patch);
}

std::string encode_kitty(const vga::IndexedImage& scaled, const PicturePlace& place) {
    // A place's offsets lie inside its cell: a cell of their size and more
    // leaves them as they are.
    const scaling::Size cell{place.offset_x_px + 1, place.offset_y_px + 1};
    return kitty_delete() + encode_part("f=100", png_data(scaled), {0, 0, scaled.width_px, scaled.height_px}, place,
                                        cell, 0);
}

namespace {

class KittyProtocol final : public PictureProtocol {
public:
    [[nodiscard]] GraphicsChoice kind() const override { return GraphicsChoice::kitty; }

    [[nodiscard]] PictureLimits limits(const TerminalPixels& /*terminal*/) const override {
        PictureLimits l;
        l.max_parts = max_kitty_patches;
        return l;
    }

    // The picture and its patches off first; a picture of another place was
    // taken off already.
    std::string whole(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal,
                      int parts_shown) override {
        const scaling::Rect all{0, 0, place.size.width_px, place.size.height_px};
        return kitty_delete(parts_shown) + encode_kitty_part(picture, all, place, terminal.cell, 0);
    }

    std::string part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                     const TerminalPixels& terminal, int part) override {
        return encode_kitty_part(picture, rect, place, terminal.cell, part);
    }

    [[nodiscard]] std::string hide(int parts) const override { return kitty_delete(parts); }
    [[nodiscard]] std::string_view give_back() const override { return kitty_delete_all; }
};

}  // namespace

std::unique_ptr<PictureProtocol> make_kitty_protocol() { return std::make_unique<KittyProtocol>(); }

std::string kitty_delete(int patches) {
    std::string out = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
    for (int k = 1; k <= patches; ++k) out += "\x1b_Ga=d,d=I,i=" + std::to_string(k + 1) + ",q=2\x1b\\";
    return out;
}

}  // namespace torveld::platform::terminal
