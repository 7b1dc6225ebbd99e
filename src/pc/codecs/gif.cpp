#include "pc/codecs/gif.h"

#include <gif_lib.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace torveld::codecs {

namespace {

constexpr int colour_bits = 4;  // a 16-entry colour table

[[noreturn]] void fail(const std::string& cause) { throw std::runtime_error("cannot write GIF: " + cause); }

[[noreturn]] void fail_giflib(int error_code) {
    const char* text = GifErrorString(error_code);
    fail(text != nullptr ? text : "giflib error " + std::to_string(error_code));
}

// giflib's write callback: appends to the byte vector. A failed allocation
// writes nothing, which giflib reports as a write error; no exception may
// cross giflib's C frames.
int append_to_buffer(GifFileType* gif, const GifByteType* data, int length) {
    auto* buffer = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        buffer->insert(buffer->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

struct ColourMapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

void check_frame(const GifAnimation& animation, const GifFrame& frame, std::size_t index) {
    const std::string which = "frame " + std::to_string(index + 1) + ": ";
    const vga::Rect& area = frame.area;
    if (area.width_px <= 0 || area.height_px <= 0 || area.x < 0 || area.y < 0 ||
        area.x + area.width_px > animation.width_px || area.y + area.height_px > animation.height_px) {
        fail(which + "does not lie on the " + std::to_string(animation.width_px) + " x " +
             std::to_string(animation.height_px) + " screen");
    }
    if (frame.pixels.size() != static_cast<std::size_t>(area.width_px) * static_cast<std::size_t>(area.height_px)) {
        fail(which + "pixels do not fill its size");
    }
    for (const std::uint8_t p : frame.pixels) {
        if (p >= 16) fail(which + "colour number " + std::to_string(p) + " is beyond the 16-colour palette");
    }
}

// The application extension that asks a player to repeat the animation
// without end (a loop count of 0).
void put_loop_forever(GifFileType* gif) {
    static constexpr GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr GifByteType loop_count[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof loop_count, loop_count) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        fail_giflib(gif->Error);
    }
}

void put_frame(GifFileType* gif, const GifFrame& frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frame.delay_hundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, frame.area.x, frame.area.y, frame.area.width_px, frame.area.height_px, false,
                         nullptr) == GIF_ERROR) {
        fail_giflib(gif->Error);
    }
    // giflib masks each pixel to the colour table's bits in place; every pixel
    // was checked to be below 16 first (check_frame), so the masking changes nothing.
    auto* pixels = const_cast<GifPixelType*>(frame.pixels.data());
    if (EGifPutLine(gif, pixels, static_cast<int>(frame.pixels.size())) == GIF_ERROR) fail_giflib(gif->Error);
}

}  // namespace

std::vector<std::uint8_t> encode_gif(const GifAnimation& animation) {
    if (animation.width_px <= 0 || animation.height_px <= 0 || animation.width_px > 0xFFFF ||
        animation.height_px > 0xFFFF) {
        fail("the screen must be 1 to 65535 pixels wide and high");
    }
    if (animation.frames.empty()) fail("no frames");
    for (std::size_t i = 0; i < animation.frames.size(); ++i) check_frame(animation, animation.frames[i], i);

    GifColorType colours[16];
    for (std::size_t i = 0; i < 16; ++i) {
        colours[i] = {animation.palette[i].r, animation.palette[i].g, animation.palette[i].b};
    }
    const std::unique_ptr<ColorMapObject, ColourMapFreer> palette(GifMakeMapObject(16, colours));
    if (!palette) fail("out of memory");

    std::vector<std::uint8_t> buffer;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&buffer, append_to_buffer, &error));
    if (!gif) fail_giflib(error);
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), animation.width_px, animation.height_px, colour_bits, 0, palette.get()) ==
        GIF_ERROR) {
        fail_giflib(gif->Error);
    }
    if (animation.loops) put_loop_forever(gif.get());
    for (const GifFrame& frame : animation.frames) put_frame(gif.get(), frame);
    // Closing writes the trailer and frees the handle, also on an error.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) fail_giflib(error);
    return buffer;
}

}  // namespace torveld::codecs
