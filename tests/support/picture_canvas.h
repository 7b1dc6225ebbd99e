// What a terminal that draws pictures shows after the bytes sent to it, for
// the tests of the pictures: sixels drawn into the screen's pixels where the
// cursor stands (erasing the screen clears them), and kitty images placed at
// the cursor's cell and their pixel offsets, drawn over the sixels in the
// order of their z-indices. Images are read back with real decoders:
// libsixel's for sixels, libpng's and zlib's for kitty.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base64_decode.h"
#include "codecs/png.h"
#include "pc/vga/image.h"
#include "sixel_decode.h"

namespace torveld::test {

class PictureCanvas {
public:
    // A terminal of `width_px` x `height_px` pixels in cells of `cell_width_px` x `cell_height_px`.
    PictureCanvas(int width_px, int height_px, int cell_width_px, int cell_height_px)
        : width_(width_px), height_(height_px), cell_width_(cell_width_px), cell_height_(cell_height_px) {
        clear();
    }

    // The colour of pixels nothing was drawn on.
    static constexpr platform::Rgb nothing{1, 2, 3};

    void take(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.substr(at).starts_with("\x1b[")) {
                at = control_sequence(bytes, at);
            } else if (bytes.substr(at).starts_with("\x1bP")) {
                const std::size_t end = string_end(bytes, at);
                draw_sixels(bytes.substr(at, end - at));
                at = end;
            } else if (bytes.substr(at).starts_with("\x1b_G")) {
                const std::size_t end = string_end(bytes, at);
                kitty_command(bytes.substr(at + 3, end - at - 5));
                at = end;
            } else {
                ++at;
            }
        }
    }

    // The screen's pixels in `width` x `height` from (x, y).
    [[nodiscard]] vga::RgbImage pixels(int x, int y, int width, int height) const {
        vga::RgbImage screen{width_, height_, sixels_};
        std::vector<const Image*> order;
        for (const auto& [id, image] : images_) order.push_back(&image);
        std::stable_sort(order.begin(), order.end(), [](const Image* a, const Image* b) { return a->z < b->z; });
        for (const Image* image : order) paste(screen, image->picture, image->x, image->y);
        vga::RgbImage out{width, height, {}};
        for (int row = y; row < y + height; ++row) {
            for (int column = x; column < x + width; ++column) {
                out.pixels.push_back(screen.pixels[static_cast<std::size_t>(row * width_ + column)]);
            }
        }
        return out;
    }

    [[nodiscard]] std::size_t kitty_images() const { return images_.size(); }

private:
    struct Image {
        vga::RgbImage picture;
        int x = 0;
        int y = 0;
        int z = 0;
    };

    void clear() { sixels_.assign(static_cast<std::size_t>(width_ * height_), nothing); }

    static std::size_t string_end(std::string_view bytes, std::size_t at) {
        const std::size_t end = bytes.find("\x1b\\", at + 2);
        if (end == std::string_view::npos) throw std::runtime_error("a string without its end");
        return end + 2;
    }

    std::size_t control_sequence(std::string_view bytes, std::size_t at) {
        std::size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        const std::string_view body = bytes.substr(at + 2, end - at - 2);
        const char final_byte = bytes[end];
        if (final_byte == 'H') {
            const std::size_t semicolon = body.find(';');
            row_ = std::stoi(std::string(body.substr(0, semicolon))) - 1;
            column_ = std::stoi(std::string(body.substr(semicolon + 1))) - 1;
        } else if (final_byte == 'J' && body == "2") {
            clear();
        }
        return end + 1;
    }

    static void paste(vga::RgbImage& screen, const vga::RgbImage& picture, int x, int y) {
        for (int row = 0; row < picture.height_px; ++row) {
            for (int column = 0; column < picture.width_px; ++column) {
                if (x + column >= screen.width_px || y + row >= screen.height_px) continue;
                screen.pixels[static_cast<std::size_t>((y + row) * screen.width_px + x + column)] =
                    picture.pixels[static_cast<std::size_t>(row * picture.width_px + column)];
            }
        }
    }

    void draw_sixels(std::string_view dcs) {
        vga::RgbImage screen{width_, height_, sixels_};
        paste(screen, decode_sixels(dcs), column_ * cell_width_, row_ * cell_height_);
        sixels_ = std::move(screen.pixels);
    }

    static std::map<std::string, std::string> keys_of(std::string_view text) {
        std::map<std::string, std::string> keys;
        while (!text.empty()) {
            const std::size_t comma = text.find(',');
            const std::string_view pair = text.substr(0, comma);
            const std::size_t equals = pair.find('=');
            keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
            text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        }
        return keys;
    }

    static int key(const std::map<std::string, std::string>& keys, const std::string& name) {
        const auto it = keys.find(name);
        return it == keys.end() ? 0 : std::stoi(it->second);
    }

    void kitty_command(std::string_view body) {
        const std::size_t semicolon = body.find(';');
        const std::map<std::string, std::string> keys = keys_of(body.substr(0, semicolon));
        const std::string payload(semicolon == std::string_view::npos ? "" : body.substr(semicolon + 1));
        if (receiving_) {
            data_ += payload;
            if (key(keys, "m") == 1) return;
            receiving_ = false;
            place(pending_, from_base64(data_));
            return;
        }
        const std::string action = keys.count("a") != 0 ? keys.at("a") : "t";
        if (action == "d") {
            if (keys.at("d") == "A") images_.clear();
            if (keys.at("d") == "I") images_.erase(key(keys, "i"));
            return;
        }
        if (action != "T") throw std::runtime_error("a kitty action the show does not send: " + action);
        pending_ = keys;
        data_ = payload;
        receiving_ = key(keys, "m") == 1;
        if (!receiving_) place(pending_, from_base64(data_));
    }

    void place(const std::map<std::string, std::string>& keys, const std::vector<std::uint8_t>& data) {
        Image image;
        if (key(keys, "f") == 100) {
            image.picture = codecs::decode_png(data);
        } else {
            image.picture.width_px = key(keys, "s");
            image.picture.height_px = key(keys, "v");
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.picture.width_px * image.picture.height_px * 3));
            uLongf size = rgb.size();
            if (keys.at("o") != "z" || uncompress(rgb.data(), &size, data.data(), data.size()) != Z_OK ||
                size != rgb.size()) {
                throw std::runtime_error("kitty RGB data that does not inflate to its size");
            }
            for (std::size_t i = 0; i < rgb.size(); i += 3) image.picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
        }
        image.x = column_ * cell_width_ + key(keys, "X");
        image.y = row_ * cell_height_ + key(keys, "Y");
        image.z = key(keys, "z");
        images_[key(keys, "i")] = std::move(image);
    }

    int width_;
    int height_;
    int cell_width_;
    int cell_height_;
    int row_ = 0;
    int column_ = 0;
    std::vector<platform::Rgb> sixels_;
    std::map<int, Image> images_;
    bool receiving_ = false;
    std::map<std::string, std::string> pending_;
    std::string data_;
};

}  // namespace torveld::test
