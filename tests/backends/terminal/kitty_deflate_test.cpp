// Scaled pictures' RGB bytes deflated for kitty: every stream inflated by
// zlib (which checks its checksum) gives the rows' bytes back, whatever the
// runs, the rows equal to the ones above, the widths beyond deflate's reach
// back, and the words' unused top byte; a row of one colour is a few
// matches.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "backends/terminal/kitty_deflate.h"

namespace torveld::platform::terminal {
namespace {

enum class Rows { one_colour, runs, noise, repeated_pairs, runs_longer_than_a_match };

struct DeflateCase {
    const char* name;
    int width_px;
    int height_px;
    int pitch_px;  // at least the width: a part of a wider picture
    Rows rows;
};

void PrintTo(const DeflateCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint32_t> words_of(const DeflateCase& c) {
    std::mt19937 random(11);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(c.pitch_px) * static_cast<std::size_t>(c.height_px));
    for (int y = 0; y < c.height_px; ++y) {
        for (int x = 0; x < c.pitch_px; ++x) {
            std::uint32_t w = 0;
            switch (c.rows) {
                case Rows::one_colour: w = 0x00AA5500u; break;
                case Rows::runs: w = static_cast<std::uint32_t>((x / 3 + y / 5) % 4) * 0x00405060u; break;
                case Rows::noise: w = random() & 0xFFFFFFu; break;
                // Rows equal in pairs, each row a run then noise.
                case Rows::repeated_pairs: w = x < c.width_px / 2 ? 0x123456u : (static_cast<std::uint32_t>(x * 7919 + y / 2 * 104729) & 0xFFFFFFu); break;
                case Rows::runs_longer_than_a_match: w = static_cast<std::uint32_t>(x / 401 + y) * 0x00010203u; break;
            }
            // The top byte is not the picture's: it must not reach the stream.
            words[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.pitch_px) + static_cast<std::size_t>(x)] =
                w | (random() & 0xFF000000u);
        }
    }
    return words;
}

std::vector<std::uint8_t> rgb_of(const DeflateCase& c, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < c.height_px; ++y) {
        for (int x = 0; x < c.width_px; ++x) {
            const std::uint32_t w = words[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.pitch_px) + static_cast<std::size_t>(x)];
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
        }
    }
    return rgb;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
    std::vector<std::uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    const int status = uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size()));
    if (status != Z_OK) throw std::runtime_error("zlib cannot inflate the stream: status " + std::to_string(status));
    out.resize(length);
    return out;
}

class DeflateRgbRows : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(DeflateRgbRows, InflatesToTheRowsBytes) {
    const DeflateCase& c = GetParam();
    const std::vector<std::uint32_t> words = words_of(c);
    const std::vector<std::uint8_t> stream =
        deflate_rgb_rows(words.data(), static_cast<std::size_t>(c.pitch_px), c.width_px, c.height_px);
    const std::vector<std::uint8_t> rgb = rgb_of(c, words);
    const std::vector<std::uint8_t> back = inflated(stream, rgb.size());
    ASSERT_EQ(back.size(), rgb.size());
    EXPECT_TRUE(back == rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeflateRgbRows,
    ::testing::ValuesIn(std::vector<DeflateCase>{
        {"one_pixel", 1, 1, 1, Rows::noise},
        {"one_colour", 640, 480, 640, Rows::one_colour},
        {"runs", 333, 77, 333, Rows::runs},
        {"noise", 97, 31, 97, Rows::noise},
        // More literals than one block holds: blocks of their own codes follow one another.
        {"noise_over_several_blocks", 300, 100, 300, Rows::noise},
        {"repeated_pairs", 512, 40, 512, Rows::repeated_pairs},
        {"runs_longer_than_a_match", 2400, 9, 2400, Rows::runs_longer_than_a_match},
        {"part_of_a_wider_picture", 150, 60, 401, Rows::runs},
        // A row of more than 32 KiB: no match may reach the row above.
        {"rows_beyond_the_window", 11000, 4, 11000, Rows::one_colour},
        {"rows_beyond_the_window_noise", 11000, 3, 11000, Rows::repeated_pairs},
    }),
    [](const ::testing::TestParamInfo<DeflateCase>& info) { return std::string(info.param.name); });

TEST(DeflateRgbRows, NoPixelsIsTheEmptyStream) {
    const std::vector<std::uint8_t> stream = deflate_rgb_rows(nullptr, 0, 0, 0);
    EXPECT_TRUE(inflated(stream, 0).empty());
}

// A row equal to the one above, or of one colour, is a few matches: one of
// 2400 pixels of one colour takes no more than twice what its longest
// matches, 258 bytes each, take in 13 bits each with deflate's fixed codes.
TEST(DeflateRgbRows, ARowOfOneColourIsAFewMatches) {
    const DeflateCase c{"one_colour", 2400, 1600, 2400, Rows::one_colour};
    const std::vector<std::uint32_t> words = words_of(c);
    const std::vector<std::uint8_t> stream = deflate_rgb_rows(words.data(), 2400, 2400, 1600);
    const std::size_t least_a_row = (3 * 2400 / 258 + 1) * 13 / 8;
    EXPECT_LE(stream.size(), 2 * least_a_row * 1600) << "of " << 3 * 2400 * 1600 << " bytes";
}

}  // namespace
}  // namespace torveld::platform::terminal
