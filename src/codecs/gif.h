// Animated GIF through giflib: a sequence of rectangles of colour numbers,
// each drawn over what the frames before it left, encoded to memory frame by
// frame as the frames come, or all at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pc/vga/geometry.h"
#include "platform/frame.h"

namespace torveld::codecs {

// The longest a GIF frame can be shown: its delay is a 16-bit count of
// hundredths of a second.
inline constexpr std::int64_t gif_max_delay_hundredths = 65'535;

// What becomes of a frame's rectangle when the next frame comes.
enum class GifDisposal {
    keep,              // left in place ("do not dispose")
    restore_previous,  // put back as it was before the frame ("restore to previous")
};

// One frame: a rectangle of the logical screen, shown for delay_hundredths.
struct GifFrame {
    vga::Rect area;                    // where it lies on the logical screen
    std::vector<std::uint8_t> pixels;  // colour numbers 0-15, row by row
    std::uint16_t delay_hundredths = 0;
    // The colour number that draws nothing, leaving what earlier frames put
    // there; none when every pixel is drawn.
    std::optional<std::uint8_t> transparent;
    GifDisposal disposal = GifDisposal::keep;
};

// A frame's picture compressed, not yet in a file: it takes its delay and
// disposal when it is put there, so it can be made before they are known.
struct GifImage {
    vga::Rect area;
    std::optional<std::uint8_t> transparent;
    std::vector<std::uint8_t> bytes;  // its descriptor and compressed pixels, as the file holds them
};

// Gives row y (0 at the top of the area) of a frame's pixels into row.
using GifRows = std::function<void(int y, std::span<std::uint8_t> row)>;

// What a file says before its frames: the logical screen every frame lies
// on, its colours, and whether it repeats.
struct GifHeader {
    int width_px = 0;
    int height_px = 0;
    std::array<platform::Rgb, 16> palette{};  // the global colour table
    bool loops = true;                        // played again from the start, without end
};

struct GifAnimation : GifHeader {
    std::vector<GifFrame> frames;
};

// A GIF89a file built in memory one frame at a time, so that only the
// encoded bytes are kept, never the frames. Every error is a
// std::runtime_error "cannot write GIF: " and the cause (a frame that does not
// lie on the logical screen, pixels that do not fill it, a colour number
// beyond the palette, giflib failing), but memory running out, in giflib too,
// which is std::bad_alloc.
class GifEncoder {
public:
    // Begins the file: the logical screen, its colour table and, when it
    // loops, the extension that asks players to repeat it.
    explicit GifEncoder(const GifHeader& header);
    GifEncoder(GifEncoder&&) noexcept;
    GifEncoder& operator=(GifEncoder&&) noexcept;
    ~GifEncoder();

    // Compresses a frame whose pixels come row by row, for this file's
    // screen and colours; nothing is put in the file. Its bytes' size is what
    // the frame will take there, less its 8-byte control block.
    [[nodiscard]] GifImage compress(vga::Rect area, std::optional<std::uint8_t> transparent,
                                    const GifRows& rows) const;

    // Appends a compressed frame with its delay and disposal.
    void put(const GifImage& image, std::uint16_t delay_hundredths, GifDisposal disposal);

    // Appends one frame whole. A refused frame leaves the file as it was.
    void put(const GifFrame& frame);

    // Ends the file and gives its bytes; the encoder then takes no frame.
    [[nodiscard]] std::vector<std::uint8_t> finish();

    // The bytes so far.
    [[nodiscard]] std::size_t size() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A whole animation as a GIF89a file in memory, with the errors of
// GifEncoder, and "no frames" for an animation without any.
std::vector<std::uint8_t> encode_gif(const GifAnimation& animation);

}  // namespace torveld::codecs
