#include "codecs/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace torveld::codecs {

namespace {

constexpr int colour_bits = 4;  // a 16-entry colour table

[[noreturn]] void fail(const std::string& cause) { throw std::runtime_error("cannot write GIF: " + cause); }

// What giflib writes into: the file's bytes, and whether an append ran out
// of memory, which giflib itself can only report as a failed write.
struct Output {
    std::vector<std::uint8_t> bytes;
    bool out_of_memory = false;
};

// giflib's write callback: appends to the output. No exception may cross
// giflib's C frames, so a failed allocation writes nothing, and giflib
// reports a write error.
int append_to_output(GifFileType* gif, const GifByteType* data, int length) {
    auto* output = static_cast<Output*>(gif->UserData);
    try {
        output->bytes.insert(output->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        output->out_of_memory = true;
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
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct ColourMapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

[[noreturn]] void fail_giflib(int error_code, const Output& output) {
    // Memory that ran out is what any allocation would report.
    if (output.out_of_memory || error_code == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    const char* text = GifErrorString(error_code);
    fail(text != nullptr ? text : "giflib error " + std::to_string(error_code));
}

void check_header(const GifHeader& header) {
    if (header.width_px <= 0 || header.height_px <= 0 || header.width_px > 0xFFFF || header.height_px > 0xFFFF) {
        fail("the screen must be 1 to 65535 pixels wide and high");
    }
}

void check_area(const GifHeader& header, const vga::Rect& area, const std::string& which) {
    if (area.width_px <= 0 || area.height_px <= 0 || area.x < 0 || area.y < 0 ||
        area.x + area.width_px > header.width_px || area.y + area.height_px > header.height_px) {
        fail(which + "does not lie on the " + std::to_string(header.width_px) + " x " +
             std::to_string(header.height_px) + " screen");
    }
}

void check_colours(std::span<const std::uint8_t> pixels, const std::string& which) {
    for (const std::uint8_t p : pixels) {
        if (p >= 16) fail(which + "colour number " + std::to_string(p) + " is beyond the 16-colour palette");
    }
}

void check_transparent(std::optional<std::uint8_t> transparent, const std::string& which) {
    if (transparent && *transparent >= 16) {
        fail(which + "transparent colour number " + std::to_string(*transparent) + " is beyond the 16-colour palette");
    }
}

std::string frame_name(std::size_t number) { return "frame " + std::to_string(number) + ": "; }

void check_frame(const GifHeader& header, const GifFrame& frame, std::size_t number) {
    const std::string which = frame_name(number);
    check_area(header, frame.area, which);
    const auto size_px =
        static_cast<std::size_t>(frame.area.width_px) * static_cast<std::size_t>(frame.area.height_px);
    if (frame.pixels.size() != size_px) {
        fail(which + "pixels do not fill its size");
    }
    check_colours(frame.pixels, which);
    check_transparent(frame.transparent, which);
}

// The application extension that asks a player to repeat the animation
// without end (a loop count of 0).
bool put_loop_forever(GifFileType* gif) {
    static constexpr GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr GifByteType loop_count[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof application, application) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof loop_count, loop_count) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

// A frame's graphics control block: its delay, disposal and transparent colour.
bool put_control(GifFileType* gif, std::uint16_t delay_hundredths, GifDisposal disposal,
                 std::optional<std::uint8_t> transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = disposal == GifDisposal::restore_previous ? DISPOSE_PREVIOUS : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_hundredths;
    control.TransparentColor = transparent ? *transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_ERROR;
}

// A file begun with the header's screen and colours, writing into output.
GifHandle open_file(const GifHeader& header, Output& output) {
    GifColorType colours[16];
    for (std::size_t i = 0; i < 16; ++i) {
        colours[i] = {header.palette[i].r, header.palette[i].g, header.palette[i].b};
    }
    const std::unique_ptr<ColorMapObject, ColourMapFreer> palette(GifMakeMapObject(16, colours));
    if (!palette) throw std::bad_alloc();
    int error = 0;
    GifHandle gif(EGifOpen(&output, append_to_output, &error));
    if (!gif) fail_giflib(error, output);
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), header.width_px, header.height_px, colour_bits, 0, palette.get()) ==
        GIF_ERROR) {
        fail_giflib(gif->Error, output);
    }
    return gif;
}

}  // namespace

struct GifEncoder::State {
    GifHeader header;
    Output output;
    GifHandle gif;
    std::size_t frames = 0;
    // Set once giflib has failed part-way: the file is no longer whole.
    bool broken = false;
    // The file of the same screen and colours that compress() makes each
    // frame's bytes in, opened when first needed and emptied after each.
    Output scratch_output;
    GifHandle scratch;
    std::size_t scratch_start = 0;

    // The scratch file given up after a failure part-way through a frame.
    void drop_scratch() {
        scratch.reset();
        scratch_output.bytes.clear();
        scratch_output.out_of_memory = false;
    }
};

GifEncoder::GifEncoder(const GifHeader& header) : state_(std::make_unique<State>()) {
    check_header(header);
    state_->header = header;
    state_->gif = open_file(header, state_->output);
    if (header.loops && !put_loop_forever(state_->gif.get())) fail_giflib(state_->gif->Error, state_->output);
}

GifEncoder::GifEncoder(GifEncoder&&) noexcept = default;
GifEncoder& GifEncoder::operator=(GifEncoder&&) noexcept = default;
GifEncoder::~GifEncoder() = default;

GifImage GifEncoder::compress(vga::Rect area, std::optional<std::uint8_t> transparent, const GifRows& rows) const {
    State& s = *state_;
    const std::string which = frame_name(s.frames + 1);
    check_area(s.header, area, which);
    check_transparent(transparent, which);
    if (!s.scratch) {
        GifHeader plain = s.header;
        plain.loops = false;
        s.scratch = open_file(plain, s.scratch_output);
        s.scratch_start = s.scratch_output.bytes.size();
    }
    try {
        if (EGifPutImageDesc(s.scratch.get(), area.x, area.y, area.width_px, area.height_px, false, nullptr) ==
            GIF_ERROR) {
            fail_giflib(s.scratch->Error, s.scratch_output);
        }
        std::vector<std::uint8_t> row(static_cast<std::size_t>(area.width_px));
        for (int y = 0; y < area.height_px; ++y) {
            rows(y, row);
            check_colours(row, which);
            // giflib masks each pixel to the colour table's bits in place;
            // every pixel was checked to be below 16, so that changes nothing.
            if (EGifPutLine(s.scratch.get(), row.data(), area.width_px) == GIF_ERROR) {
                fail_giflib(s.scratch->Error, s.scratch_output);
            }
        }
        std::vector<std::uint8_t>& bytes = s.scratch_output.bytes;
        GifImage image{area, transparent, {bytes.begin() + static_cast<std::ptrdiff_t>(s.scratch_start), bytes.end()}};
        bytes.resize(s.scratch_start);
        return image;
    } catch (...) {
        s.drop_scratch();
        throw;
    }
}

void GifEncoder::put(const GifImage& image, std::uint16_t delay_hundredths, GifDisposal disposal) {
    State& s = *state_;
    if (!s.gif || s.broken) fail("the file is already ended");
    const std::string which = frame_name(s.frames + 1);
    check_area(s.header, image.area, which);
    check_transparent(image.transparent, which);
    s.broken = true;
    if (!put_control(s.gif.get(), delay_hundredths, disposal, image.transparent)) fail_giflib(s.gif->Error, s.output);
    // The frame's bytes follow its control block as they are: giflib keeps
    // nothing of a frame once it is written.
    s.output.bytes.insert(s.output.bytes.end(), image.bytes.begin(), image.bytes.end());
    s.broken = false;
    ++s.frames;
}

void GifEncoder::put(const GifFrame& frame) {
    check_frame(state_->header, frame, state_->frames + 1);
    const auto width = static_cast<std::size_t>(frame.area.width_px);
    const GifImage image = compress(frame.area, frame.transparent, [&](int y, std::span<std::uint8_t> row) {
        const auto from = frame.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width);
        std::copy(from, from + static_cast<std::ptrdiff_t>(width), row.begin());
    });
    put(image, frame.delay_hundredths, frame.disposal);
}

std::vector<std::uint8_t> GifEncoder::finish() {
    State& s = *state_;
    if (!s.gif || s.broken) fail("the file is already ended");
    if (s.frames == 0) fail("no frames");
    // Closing writes the trailer and frees the handle, also on an error.
    int error = 0;
    if (EGifCloseFile(s.gif.release(), &error) == GIF_ERROR) fail_giflib(error, s.output);
    return std::move(s.output.bytes);
}

std::size_t GifEncoder::size() const { return state_->output.bytes.size(); }

std::vector<std::uint8_t> encode_gif(const GifAnimation& animation) {
    check_header(animation);
    if (animation.frames.empty()) fail("no frames");
    // Every frame is checked before anything is encoded.
    for (std::size_t i = 0; i < animation.frames.size(); ++i) check_frame(animation, animation.frames[i], i + 1);
    GifEncoder encoder(animation);
    for (const GifFrame& frame : animation.frames) encoder.put(frame);
    return encoder.finish();
}

}  // namespace torveld::codecs
