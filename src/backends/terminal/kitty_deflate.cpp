#include "backends/terminal/kitty_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace torveld::platform::terminal {

namespace {

// Deflate's limits: the longest match and the farthest it may reach back.
constexpr std::size_t longest_match = 258;
constexpr std::size_t shortest_match = 3;
constexpr std::size_t farthest_match = 32768;

// A code as it goes into the stream: its bits, first bit lowest, and how many.
struct Code {
    std::uint32_t bits = 0;
    int count = 0;
};

constexpr std::uint32_t reversed(std::uint32_t code, int count) {
    std::uint32_t r = 0;
    for (int i = 0; i < count; ++i) {
        r = (r << 1) | (code & 1u);
        code >>= 1;
    }
    return r;
}

// The fixed literal/length codes (RFC 1951, 3.2.6), most significant bit first.
constexpr Code fixed_code(int symbol) {
    if (symbol < 144) return {reversed(0x30u + static_cast<std::uint32_t>(symbol), 8), 8};
    if (symbol < 256) return {reversed(0x190u + static_cast<std::uint32_t>(symbol - 144), 9), 9};
    if (symbol < 280) return {reversed(static_cast<std::uint32_t>(symbol - 256), 7), 7};
    return {reversed(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8), 8};
}

constexpr std::array<int, 29> length_base{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distance_base{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                            33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distance_extra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Tables {
    std::array<Code, 256> literal{};
    std::array<Code, longest_match + 1> length{};  // a length's code and extra bits together
    Code end_of_block;
    Tables() {
        for (int b = 0; b < 256; ++b) literal[static_cast<std::size_t>(b)] = fixed_code(b);
        end_of_block = fixed_code(256);
        for (std::size_t n = shortest_match; n <= longest_match; ++n) {
            std::size_t k = length_base.size() - 1;
            while (static_cast<std::size_t>(length_base[k]) > n) --k;
            const Code c = fixed_code(257 + static_cast<int>(k));
            const auto extra = static_cast<std::uint32_t>(n - static_cast<std::size_t>(length_base[k]));
            length[n] = {c.bits | (extra << c.count), c.count + length_extra[k]};
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// A distance's code and extra bits together (distances take five-bit codes).
Code distance_code(std::size_t distance) {
    std::size_t k = distance_base.size() - 1;
    while (static_cast<std::size_t>(distance_base[k]) > distance) --k;
    const auto extra = static_cast<std::uint32_t>(distance - static_cast<std::size_t>(distance_base[k]));
    return {reversed(static_cast<std::uint32_t>(k), 5) | (extra << 5), 5 + distance_extra[k]};
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(Code c) {
        pending_ |= std::uint64_t{c.bits} << count_;
        count_ += c.count;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ >>= 8;
            count_ -= 8;
        }
    }

    // The last bits, padded to a whole byte.
    void flush() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
        pending_ = 0;
        count_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

bool same_colour(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

class RowEncoder {
public:
    RowEncoder(std::vector<std::uint8_t>& out, int width_px)
        : bits_(out), width_(static_cast<std::size_t>(width_px)), row_bytes_(3 * width_),
          up_allowed_(row_bytes_ <= farthest_match), up_(distance_code(row_bytes_)), left_(distance_code(3)),
          pattern_{distance_code(6), distance_code(12)}, rgb_(row_bytes_) {
        bits_.put({1u | (1u << 1), 3});  // the last block, with the fixed codes
    }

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
                for (std::size_t k = 0; k < 3; ++k) bits_.put(tables().literal[rgb_[3 * x + k]]);
                ++x;
                continue;
            }
            match(3 * best.run, best.distance);
            x += best.run;
        }
    }

    void finish(std::vector<std::uint8_t>& out) {
        bits_.put(tables().end_of_block);
        bits_.flush();
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler_ >> shift));
    }

private:
    struct Choice {
        std::size_t run = 0;  // pixels; 0: none, a literal
        Code distance;
    };

    // The match at pixel x: the pixels from x that repeat the one before them
    // (the row above's last, for the first), that repeat those two or four
    // before them (a dither's pattern), or that equal the ones above. A match
    // within the row is taken where it is at least half as long as the one
    // from above, whose distance costs some three times as many bits.
    [[nodiscard]] Choice choose(const std::uint32_t* row, const std::uint32_t* above, bool repeated,
                                std::size_t x) const {
        Choice best;
        const std::uint32_t* before = x > 0 ? row + x - 1 : (above != nullptr ? above + width_ - 1 : nullptr);
        if (before != nullptr) {
            while (x + best.run < width_ && same_colour(row[x + best.run], *before)) ++best.run;
            best.distance = left_;
        }
        for (std::size_t k = 0; k < pattern_.size(); ++k) {
            const std::size_t back = k == 0 ? 2 : 4;
            if (x < back || best.run >= width_ - x) continue;
            std::size_t run = 0;
            while (x + run < width_ && same_colour(row[x + run], row[x + run - back])) ++run;
            if (run > best.run) best = {run, pattern_[k]};
        }
        std::size_t up = 0;
        if (repeated) {
            up = width_ - x;
        } else if (above != nullptr && up_allowed_) {
            while (x + up < width_ && same_colour(row[x + up], above[x + up])) ++up;
        }
        if (up > 2 * best.run) best = {up, up_};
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
    void match(std::size_t length, Code distance) {
        while (length > 0) {
            std::size_t piece = length;
            if (piece > longest_match) piece = length - longest_match < shortest_match ? length - shortest_match : longest_match;
            bits_.put(tables().length[piece]);
            bits_.put(distance);
            length -= piece;
        }
    }

    BitWriter bits_;
    std::size_t width_;
    std::size_t row_bytes_;
    bool up_allowed_;
    Code up_;
    Code left_;
    std::array<Code, 2> pattern_;  // two and four pixels back
    std::vector<std::uint8_t> rgb_;
    uLong adler_ = 1;  // the checksum of nothing
    uLong row_adler_ = 1;
};

}  // namespace

std::vector<std::uint8_t> deflate_rgb_rows(const std::uint32_t* first_row, std::size_t pitch_px, int width_px,
                                           int height_px) {
    // The zlib header (deflate with a 32 KiB window, the fastest level's
    // flag); with no pixels, one block of the fixed codes that ends at once
    // and the checksum of nothing.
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
