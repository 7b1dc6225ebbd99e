#include "backends/terminal/kitty_deflate.h"

#include <zlib.h>

#include <algorithm>

#include "backends/terminal/kitty_deflate_blocks.h"

namespace torveld::platform::terminal {

namespace {

// Deflate's limits: the longest match and the farthest it may reach back.
constexpr std::size_t longest_match = 258;
constexpr std::size_t shortest_match = 3;
constexpr std::size_t farthest_match = 32768;

bool same_colour(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

class RowEncoder {
public:
    RowEncoder(std::vector<std::uint8_t>& out, int width_px)
        : blocks_(out), width_(static_cast<std::size_t>(width_px)), row_bytes_(3 * width_),
          up_allowed_(row_bytes_ <= farthest_match), rgb_(row_bytes_) {}

    // One row; `above` the row before it, or null for the first.
    void row(const std::uint32_t* row, const std::uint32_t* above) {
        // A row equal to the one above has its bytes' checksum already.
        const bool repeated = above != nullptr && up_allowed_ && same_row(row, above);
        if (!repeated) {
            for (std::size_t x = 0; x < width_; ++x) {
                rgb_[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
                rgb_[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
                rgb_[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
            }
            row_adler_ = adler32(1, rgb_.data(), static_cast<uInt>(row_bytes_));
        }
        adler_ = adler32_combine(adler_, row_adler_, static_cast<z_off_t>(row_bytes_));
        for (std::size_t x = 0; x < width_;) {
            const Choice best = choose(row, above, repeated, x);
            if (best.run == 0) {
                for (std::size_t k = 0; k < 3; ++k) blocks_.literal(rgb_[3 * x + k]);
                ++x;
                continue;
            }
            match(3 * best.run, best.distance);
            x += best.run;
        }
    }

    void finish(std::vector<std::uint8_t>& out) {
        blocks_.finish();
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler_ >> shift));
    }

private:
    struct Choice {
        std::size_t run = 0;  // pixels; 0: none, a literal
        std::size_t distance = 0;  // bytes back
    };

    // The match at pixel x: the pixels from x that repeat the one before them
    // (the row above's last, for the first), that repeat those two or four
    // before them (a dither's pattern), or that equal the ones above. A match
    // within the row is taken where it is at least half as long as the one
    // from above, whose distance costs ten or eleven bits more.
    [[nodiscard]] Choice choose(const std::uint32_t* row, const std::uint32_t* above, bool repeated,
                                std::size_t x) const {
        Choice best;
        const std::uint32_t* before = x > 0 ? row + x - 1 : (above != nullptr ? above + width_ - 1 : nullptr);
        if (before != nullptr) {
            while (x + best.run < width_ && same_colour(row[x + best.run], *before)) ++best.run;
            best.distance = 3;
        }
        for (const std::size_t back : {std::size_t{2}, std::size_t{4}}) {
            if (x < back || best.run >= width_ - x) continue;
            std::size_t run = 0;
            while (x + run < width_ && same_colour(row[x + run], row[x + run - back])) ++run;
            if (run > best.run) best = {run, 3 * back};
        }
        std::size_t up = 0;
        if (repeated) {
            up = width_ - x;
        } else if (above != nullptr && up_allowed_) {
            while (x + up < width_ && same_colour(row[x + up], above[x + up])) ++up;
        }
        if (up > 2 * best.run) best = {up, row_bytes_};
        return best;
    }

    [[nodiscard]] bool same_row(const std::uint32_t* row, const std::uint32_t* above) const {
        for (std::size_t x = 0; x < width_; ++x) {
            if (!same_colour(row[x], above[x])) return false;
        }
        return true;
    }

    // `length` bytes (at least three) copied from `distance` back, in
    // matches of at most the longest, none shorter than the shortest.
    void match(std::size_t length, std::size_t distance) {
        while (length > 0) {
            std::size_t piece = length;
            if (piece > longest_match) piece = length - longest_match < shortest_match ? length - shortest_match : longest_match;
            blocks_.match(piece, distance);
            length -= piece;
        }
    }

    DeflateBlocks blocks_;
    std::size_t width_;
    std::size_t row_bytes_;
    bool up_allowed_;
    std::vector<std::uint8_t> rgb_;
    uLong adler_ = 1;  // the checksum of nothing
    uLong row_adler_ = 1;
};

}  // namespace

std::vector<std::uint8_t> deflate_rgb_rows(const std::uint32_t* first_row, std::size_t pitch_px, int width_px,
                                           int height_px) {
    // The zlib header (deflate with a 32 KiB window, the fastest level's
    // flag); with no pixels, one block of deflate's fixed codes that ends at
    // once, and the checksum of nothing.
    if (width_px <= 0 || height_px <= 0) return {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    std::vector<std::uint8_t> out{0x78, 0x01};
    RowEncoder encoder(out, width_px);
    for (int y = 0; y < height_px; ++y) {
        const std::uint32_t* row = first_row + static_cast<std::size_t>(y) * pitch_px;
        encoder.row(row, y > 0 ? row - pitch_px : nullptr);
    }
    encoder.finish(out);
    return out;
}

}  // namespace torveld::platform::terminal
