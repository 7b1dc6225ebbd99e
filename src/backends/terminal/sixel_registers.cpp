#include "backends/terminal/sixel_registers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <unordered_map>

namespace torveld::platform::terminal {

namespace {

Rgb rgb_of(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

std::uint32_t word_of(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// The register of each colour that one holds: open addressing in a table
// of four times the most registers, so that a lookup, made for nearly every
// pixel of a picture, is a multiplication and a probe or two.
class RegisterTable {
public:
    explicit RegisterTable(const std::vector<Rgb>& registers) {
        keys_.fill(empty);
        for (std::size_t i = 0; i < registers.size(); ++i) {
            std::size_t slot = slot_of(word_of(registers[i]));
            while (keys_[slot] != empty && keys_[slot] != word_of(registers[i])) slot = (slot + 1) % keys_.size();
            // The first register of a colour held twice is the one used.
            if (keys_[slot] == empty) {
                keys_[slot] = word_of(registers[i]);
                values_[slot] = static_cast<std::uint8_t>(i);
            }
        }
    }

    [[nodiscard]] std::optional<std::uint8_t> find(std::uint32_t word) const {
        for (std::size_t slot = slot_of(word);; slot = (slot + 1) % keys_.size()) {
            if (keys_[slot] == word) return values_[slot];
            if (keys_[slot] == empty) return std::nullopt;
        }
    }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;  // no colour: colours have 24 bits
    static constexpr int slot_bits = 10;
    static std::size_t slot_of(std::uint32_t word) { return (word * 0x9E3779B1u) >> (32 - slot_bits); }

    std::array<std::uint32_t, std::size_t{1} << slot_bits> keys_{};
    std::array<std::uint8_t, std::size_t{1} << slot_bits> values_{};
};

int squared_distance(int r, int g, int b, Rgb c) { return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b); }

// The registers for more colours than there are registers: the preferred
// ones first, then the most common of the rest.
std::vector<Rgb> chosen_registers(const std::unordered_map<std::uint32_t, std::size_t>& counts,
                                  std::span<const Rgb> preferred, std::size_t max_registers) {
    std::vector<Rgb> registers;
    for (const Rgb c : preferred) {
        if (registers.size() == max_registers) break;
        if (std::find(registers.begin(), registers.end(), c) == registers.end()) registers.push_back(c);
    }
    std::vector<std::pair<std::size_t, std::uint32_t>> others;
    for (const auto& [word, count] : counts) {
        if (std::find(registers.begin(), registers.end(), rgb_of(word)) == registers.end()) others.emplace_back(count, word);
    }
    // The most common first; equal counts by colour, so the choice never
    // depends on the order of the hash table.
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& other : others) {
        if (registers.size() == max_registers) break;
        registers.push_back(rgb_of(other.second));
    }
    return registers;
}

// The register nearest to a colour. Colours that are a register's own hit it
// exactly; the others are looked up by their top five bits a channel, each
// such box of colours worked out once, at its centre.
class NearestRegister {
public:
    explicit NearestRegister(const std::vector<Rgb>& registers) : registers_(registers), exact_(registers) {
        boxes_.fill(-1);
    }

    // Pictures come in runs of one colour: the last colour looked up is
    // kept, so a run costs one lookup.
    [[nodiscard]] std::optional<std::uint8_t> exact(std::uint32_t word) {
        if (word == last_word_) return last_exact_;
        last_word_ = word;
        last_exact_ = exact_.find(word);
        return last_exact_;
    }

    std::uint8_t operator()(int r, int g, int b) {
        if (const std::optional<std::uint8_t> hit = exact_.find(word_of(
                {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)}))) {
            return *hit;
        }
        const std::size_t box = static_cast<std::size_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        if (boxes_[box] < 0) boxes_[box] = static_cast<std::int16_t>(nearest((r & ~7) | 4, (g & ~7) | 4, (b & ~7) | 4));
        return static_cast<std::uint8_t>(boxes_[box]);
    }

private:
    [[nodiscard]] std::size_t nearest(int r, int g, int b) const {
        std::size_t best = 0;
        int best_distance = INT_MAX;
        for (std::size_t i = 0; i < registers_.size(); ++i) {
            const int d = squared_distance(r, g, b, registers_[i]);
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        return best;
    }

    const std::vector<Rgb>& registers_;
    RegisterTable exact_;
    std::uint32_t last_word_ = 0xFFFFFFFFu;  // no colour
    std::optional<std::uint8_t> last_exact_;
    std::array<std::int16_t, 32 * 32 * 32> boxes_{};
};

// Each pixel the nearest register, the difference spread over the pixels
// not yet done: 7/16 to the right, 3/16, 5/16 and 1/16 to the row below.
// A pixel whose colour a register holds takes it exactly.
std::vector<std::uint8_t> diffused(std::span<const std::uint32_t> colours, int width_px, const std::vector<Rgb>& registers) {
    const auto width = static_cast<std::size_t>(width_px);
    std::vector<std::uint8_t> pixels(colours.size());
    NearestRegister nearest(registers);
    // Differences in sixteenths, per channel, of this row and the next; one
    // spare entry at each end.
    std::vector<std::array<int, 3>> here(width + 2, {0, 0, 0});
    std::vector<std::array<int, 3>> below(width + 2, {0, 0, 0});
    // Whether the differences of this row and of the next hold anything:
    // rows of the registers' own colours alone (most of a picture) pass
    // none, and their rows of differences need no clearing.
    bool here_used = false;
    bool below_used = false;
    for (std::size_t start = 0; start < colours.size(); start += width) {
        // A row equal to the one above, which passed no difference on and
        // was passed none, is the same registers: a scaled picture repeats
        // most of its rows.
        if (start > 0 && !here_used && std::equal(colours.begin() + static_cast<std::ptrdiff_t>(start),
                                                  colours.begin() + static_cast<std::ptrdiff_t>(start + width),
                                                  colours.begin() + static_cast<std::ptrdiff_t>(start - width))) {
            std::copy(pixels.begin() + static_cast<std::ptrdiff_t>(start - width),
                      pixels.begin() + static_cast<std::ptrdiff_t>(start), pixels.begin() + static_cast<std::ptrdiff_t>(start));
            continue;
        }
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t word = colours[start + x] & 0xFFFFFFu;
            // A colour a register holds is that register, and passes no
            // difference on: the picture's exact pixels stay exact beside
            // the blends around them.
            if (const std::optional<std::uint8_t> own = nearest.exact(word)) {
                // And so is the run of that colour it starts.
                std::size_t end = x + 1;
                while (end < width && (colours[start + end] & 0xFFFFFFu) == word) ++end;
                std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(start + x),
                          pixels.begin() + static_cast<std::ptrdiff_t>(start + end), *own);
                x = end - 1;
                continue;
            }
            const Rgb c = rgb_of(word);
            here_used = true;
            below_used = true;
            const std::array<int, 3> wanted{std::clamp(c.r + here[x + 1][0] / 16, 0, 255),
                                            std::clamp(c.g + here[x + 1][1] / 16, 0, 255),
                                            std::clamp(c.b + here[x + 1][2] / 16, 0, 255)};
            const std::uint8_t index = nearest(wanted[0], wanted[1], wanted[2]);
            pixels[start + x] = index;
            const Rgb got = registers[index];
            const std::array<int, 3> error{wanted[0] - got.r, wanted[1] - got.g, wanted[2] - got.b};
            for (std::size_t k = 0; k < 3; ++k) {
                here[x + 2][k] += 7 * error[k];
                below[x][k] += 3 * error[k];
                below[x + 1][k] += 5 * error[k];
                below[x + 2][k] += error[k];
            }
        }
        std::swap(here, below);
        if (here_used) std::fill(below.begin(), below.end(), std::array<int, 3>{0, 0, 0});
        here_used = below_used;
        below_used = false;
    }
    return pixels;
}

// How many pixels of each colour there are, counted by runs of one colour
// within a row, each row once for as many times as it is repeated below
// itself: scaled pictures are made of both.
std::unordered_map<std::uint32_t, std::size_t> colour_counts(std::span<const std::uint32_t> colours, std::size_t width) {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    const auto row_at = [&](std::size_t start) { return colours.begin() + static_cast<std::ptrdiff_t>(start); };
    for (std::size_t start = 0; start < colours.size();) {
        const std::size_t end = std::min(start + width, colours.size());
        std::size_t times = 1;
        while (end + times * width <= colours.size() &&
               std::equal(row_at(start), row_at(end), row_at(start + times * width))) {
            ++times;
        }
        for (std::size_t i = start; i < end;) {
            const std::uint32_t c = colours[i] & 0xFFFFFFu;
            std::size_t run = 1;
            while (i + run < end && (colours[i + run] & 0xFFFFFFu) == c) ++run;
            counts[c] += run * times;
            i += run;
        }
        start += times * width;
    }
    return counts;
}

}  // namespace

RegisterPicture to_registers(std::span<const std::uint32_t> colours, int width_px, std::span<const Rgb> preferred,
                             int max_registers) {
    RegisterPicture out;
    if (width_px <= 0 || colours.empty()) return out;
    const auto limit = static_cast<std::size_t>(std::clamp(max_registers, 1, 256));
    std::unordered_map<std::uint32_t, std::size_t> counts = colour_counts(colours, static_cast<std::size_t>(width_px));
    if (counts.size() <= limit) {
        // A register for every colour, in the order of the colours.
        std::vector<std::uint32_t> words;
        words.reserve(counts.size());
        for (const auto& entry : counts) words.push_back(entry.first);
        std::sort(words.begin(), words.end());
        std::unordered_map<std::uint32_t, std::uint8_t> index;
        for (std::size_t i = 0; i < words.size(); ++i) {
            index.emplace(words[i], static_cast<std::uint8_t>(i));
            out.registers.push_back(rgb_of(words[i]));
        }
        out.pixels.reserve(colours.size());
        std::uint32_t last = 0xFFFFFFFFu;
        std::uint8_t last_index = 0;
        for (const std::uint32_t c : colours) {
            if ((c & 0xFFFFFFu) != last) {
                last = c & 0xFFFFFFu;
                last_index = index.at(last);
            }
            out.pixels.push_back(last_index);
        }
        return out;
    }
    out.registers = chosen_registers(counts, preferred, limit);
    out.pixels = diffused(colours, width_px, out.registers);
    return out;
}

RegisterPicture to_given_registers(std::span<const std::uint32_t> colours, int width_px, std::span<const Rgb> registers) {
    RegisterPicture out;
    if (width_px <= 0 || colours.empty() || registers.empty()) return out;
    out.registers.assign(registers.begin(), registers.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(registers.size(), 256)));
    out.pixels = diffused(colours, width_px, out.registers);
    return out;
}

}  // namespace torveld::platform::terminal
