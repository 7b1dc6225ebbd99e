// A GIF file, or its bytes in memory, read back with giflib's own decoder
// (DGifSlurp), and its frames composed one after the other the way a player
// shows them, so that a test can compare what a viewer sees with the pictures
// it expects.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/gif.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::test {

// A frame as the encoder's frames are described, with what else the file
// says of it.
struct GifReadFrame : codecs::GifFrame {
    bool has_local_palette = false;
    int disposal_mode = DISPOSAL_UNSPECIFIED;  // as the file gives it
};

struct GifRead {
    int width_px = 0;
    int height_px = 0;
    std::vector<platform::Rgb> palette;  // the global colour table
    std::optional<int> loop_count;       // from the NETSCAPE2.0 extension
    std::vector<GifReadFrame> frames;
};

namespace gif_reading {

using Handle = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

inline void close(GifFileType* gif) {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
}

// The bytes a GIF is read from in memory, and how far it has been read.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

inline int read_from(GifFileType* gif, GifByteType* into, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(length), source->bytes.size() - source->at);
    std::memcpy(into, source->bytes.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

inline GifRead slurp(GifFileType* opened, int open_error, const std::string& name) {
    const Handle gif(opened, close);
    if (!gif) throw std::runtime_error(name + ": " + GifErrorString(open_error));
    if (DGifSlurp(gif.get()) == GIF_ERROR) throw std::runtime_error(name + ": " + GifErrorString(gif->Error));
    GifRead read;
    read.width_px = gif->SWidth;
    read.height_px = gif->SHeight;
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            read.palette.push_back({c.Red, c.Green, c.Blue});
        }
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The application block is followed by its sub-block: 1, count low, count high.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount == 3) {
                const GifByteType* data = image.ExtensionBlocks[e + 1].Bytes;
                read.loop_count = data[1] | (data[2] << 8);
            }
        }
        GifReadFrame frame;
        frame.area = {image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width, image.ImageDesc.Height};
        frame.pixels.assign(image.RasterBits,
                            image.RasterBits + static_cast<std::size_t>(frame.area.width_px) * frame.area.height_px);
        frame.has_local_palette = image.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif.get(), i, &control) == GIF_OK) {
            frame.disposal_mode = control.DisposalMode;
            if (control.DisposalMode == DISPOSE_PREVIOUS) frame.disposal = codecs::GifDisposal::restore_previous;
            frame.delay_hundredths = static_cast<std::uint16_t>(control.DelayTime);
            if (control.TransparentColor != NO_TRANSPARENT_COLOR) {
                frame.transparent = static_cast<std::uint8_t>(control.TransparentColor);
            }
        }
        read.frames.push_back(std::move(frame));
    }
    return read;
}

}  // namespace gif_reading

inline GifRead read_gif(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    return gif_reading::slurp(gif, error, path.string());
}

inline GifRead read_gif(std::span<const std::uint8_t> bytes) {
    gif_reading::Source source{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gif_reading::read_from, &error);
    return gif_reading::slurp(gif, error, "the GIF in memory");
}

// What a player shows: each frame drawn over the screen the frames before it
// left, its transparent pixels leaving what was there; a frame to be
// restored to previous is put back as it was before it when the next one
// comes. Any other disposal is not expected here, and throws.
class GifScreen {
public:
    explicit GifScreen(const GifRead& gif) : gif_(gif) {
        screen_.width_px = gif.width_px;
        screen_.height_px = gif.height_px;
        screen_.pixels.assign(static_cast<std::size_t>(gif.width_px) * gif.height_px, platform::Rgb{});
    }

    void draw(const GifReadFrame& frame) {
        if (restore_) {
            for (int y = 0; y < restore_->area.height_px; ++y) {
                for (int x = 0; x < restore_->area.width_px; ++x) {
                    screen_.pixels[static_cast<std::size_t>(restore_->area.y + y) * screen_.width_px +
                                   restore_->area.x + x] =
                        restore_->pixels[static_cast<std::size_t>(y) * restore_->area.width_px + x];
                }
            }
            restore_.reset();
        }
        const vga::Rect& area = frame.area;
        if (frame.disposal_mode == DISPOSE_PREVIOUS) {
            restore_.emplace(Saved{area, {}});
            for (int y = 0; y < area.height_px; ++y) {
                for (int x = 0; x < area.width_px; ++x) restore_->pixels.push_back(at(area.x + x, area.y + y));
            }
        } else if (frame.disposal_mode != DISPOSE_DO_NOT && frame.disposal_mode != DISPOSAL_UNSPECIFIED) {
            throw std::runtime_error("a frame to be disposed of in way " + std::to_string(frame.disposal_mode));
        }
        for (int y = 0; y < area.height_px; ++y) {
            for (int x = 0; x < area.width_px; ++x) {
                const std::uint8_t number = frame.pixels[static_cast<std::size_t>(y) * area.width_px + x];
                if (number == frame.transparent) continue;  // an empty optional equals no number
                screen_.pixels[static_cast<std::size_t>(area.y + y) * screen_.width_px + area.x + x] =
                    gif_.palette.at(number);
            }
        }
    }

    // The picture of the given size in the middle of the screen, and whether
    // everything around it is black.
    [[nodiscard]] vga::RgbImage middle(int width_px, int height_px) const {
        vga::RgbImage part{width_px, height_px, {}};
        const int left = (screen_.width_px - width_px) / 2;
        const int top = (screen_.height_px - height_px) / 2;
        for (int y = 0; y < height_px; ++y) {
            for (int x = 0; x < width_px; ++x) part.pixels.push_back(at(left + x, top + y));
        }
        return part;
    }
    [[nodiscard]] bool black_around(int width_px, int height_px) const {
        const int left = (screen_.width_px - width_px) / 2;
        const int top = (screen_.height_px - height_px) / 2;
        for (int y = 0; y < screen_.height_px; ++y) {
            for (int x = 0; x < screen_.width_px; ++x) {
                const bool inside = x >= left && x < left + width_px && y >= top && y < top + height_px;
                if (!inside && !(at(x, y) == platform::Rgb{})) return false;
            }
        }
        return true;
    }

    [[nodiscard]] const std::vector<platform::Rgb>& pixels() const { return screen_.pixels; }
    [[nodiscard]] int width_px() const { return screen_.width_px; }
    [[nodiscard]] int height_px() const { return screen_.height_px; }

    [[nodiscard]] platform::Rgb at(int x, int y) const {
        return screen_.pixels[static_cast<std::size_t>(y) * screen_.width_px + x];
    }

private:
    // What a frame to be restored to previous covered before it.
    struct Saved {
        vga::Rect area;
        std::vector<platform::Rgb> pixels;
    };
    const GifRead& gif_;
    vga::RgbImage screen_;
    std::optional<Saved> restore_;
};

// Whether the screen shows exactly this picture in its middle, black around.
inline bool shows(const GifScreen& screen, const vga::RgbImage& picture) {
    return screen.black_around(picture.width_px, picture.height_px) &&
           screen.middle(picture.width_px, picture.height_px).pixels == picture.pixels;
}

// The picture scaled to width_px x height_px as a sharp scaler does it: each
// pixel the one under its centre, (2x + 1) / 2 * source / destination,
// rounded down. Worked out here on its own, as a check of the recording's.
inline vga::RgbImage nearest_scaled(const vga::RgbImage& picture, int width_px, int height_px) {
    vga::RgbImage scaled{width_px, height_px, {}};
    scaled.pixels.reserve(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
    for (int y = 0; y < height_px; ++y) {
        const long source_y = (2L * y + 1) * picture.height_px / (2L * height_px);
        for (int x = 0; x < width_px; ++x) {
            const long source_x = (2L * x + 1) * picture.width_px / (2L * width_px);
            scaled.pixels.push_back(
                picture.pixels[static_cast<std::size_t>(source_y * picture.width_px + source_x)]);
        }
    }
    return scaled;
}

// Whether the screen shows exactly this picture filling it at the screen's
// size, scaled sharp (nearest_scaled).
inline bool shows_filled(const GifScreen& screen, const vga::RgbImage& picture) {
    const vga::RgbImage whole = screen.middle(screen.width_px(), screen.height_px());
    return whole.pixels == nearest_scaled(picture, whole.width_px, whole.height_px).pixels;
}

}  // namespace torveld::test
