// Sixels made wider by lengthening their runs: the bytes of small cases,
// and pictures read back by libsixel's decoder equal to their columns
// repeated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/picture_error.h"
#include "sixel_reference/sixel_encoder.h"
#include "sixel_reference/sixel_widen.h"
#include "sixel_decode.h"

namespace torveld::platform::terminal {
namespace {

struct WidenCase {
    const char* name;
    std::string sixels;
    std::vector<int> counts;
    std::string widened;
};

void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.name; }

class AppendWidenedSixels : public ::testing::TestWithParam<WidenCase> {};

TEST_P(AppendWidenedSixels, LengthensEachRunToItsColumns) {
    std::string out = "x";
    append_widened_sixels(out, GetParam().sixels, GetParam().counts);
    EXPECT_EQ(out, "x" + GetParam().widened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendWidenedSixels,
    ::testing::ValuesIn(std::vector<WidenCase>{
        // The raster attributes take the new width; registers stay as they are.
        {"one_band", "\x1bPq\"1;1;3;6#0;2;0;0;0#0~~@\x1b\\", {1, 2, 3}, "\x1bPq\"1;1;6;6#0;2;0;0;0#0~~~@@@\x1b\\"},
        // Runs of four and more are counted; equal sixels side by side are one run.
        {"counted_runs", "\x1bPq\"1;1;7;6#1!5?~~\x1b\\", {2, 2, 2, 2, 2, 1, 1}, "\x1bPq\"1;1;12;6#1!10?~~\x1b\\"},
        {"merged_runs", "\x1bPq\"1;1;4;6#1~~!2~\x1b\\", {1, 1, 1, 1}, "\x1bPq\"1;1;4;6#1!4~\x1b\\"},
        // A carriage return and a new band start again at the first column;
        // a colour between two runs keeps them apart.
        {"bands", "\x1bPq\"1;1;2;12#0~@$#1@~-#0!2N\x1b\\", {3, 1},
         "\x1bPq\"1;1;4;12#0~~~@$#1@@@~-#0!4N\x1b\\"},
        {"no_raster_attributes", "\x1bPq#0~\x1b\\", {5}, "\x1bPq#0!5~\x1b\\"},
    }),
    [](const ::testing::TestParamInfo<WidenCase>& info) { return std::string(info.param.name); });

TEST(AppendWidenedSixels, RefusesWhatLibsixelDoesNotWrite) {
    for (const std::string& bad :
         {std::string("#0~"), std::string("\x1bPq\"1;1;2;6#0~~~\x1b\\"), std::string("\x1bPq#0!~\x1b\\"),
          std::string("\x1bPq#0!3\x1b\\"), std::string("\x1bPq#0~ \x1b\\")}) {
        std::string out;
        EXPECT_THROW(append_widened_sixels(out, bad, std::vector<int>{1, 1}), PictureError) << bad.substr(1);
    }
}

TEST(AppendWidenedSixels, ThePictureReadsBackWithItsColumnsRepeated) {
    const std::array<Rgb, 16> registers = vga::default_palette(12);
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {13, 6}, {40, 17}, {64, 35}}) {
        // Patches of colour, as pictures have, with runs and gaps of all lengths.
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<std::uint8_t>((i / 3 + (i / width) / 4 * 5) % 16));
        for (int i = 0; i < width * height / 7; ++i) pixels[next() % pixels.size()] = static_cast<std::uint8_t>(next() % 16);
        std::vector<int> counts;
        for (int x = 0; x < width; ++x) counts.push_back(1 + static_cast<int>(next() % 4));
        std::string sixels;
        append_sixels(sixels, {width, height, pixels, registers});
        std::string widened;
        append_widened_sixels(widened, sixels, counts);
        const vga::RgbImage narrow = test::decode_sixels(sixels);
        const vga::RgbImage wide = test::decode_sixels(widened);
        std::vector<Rgb> expected;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                expected.insert(expected.end(), static_cast<std::size_t>(counts[static_cast<std::size_t>(x)]),
                                narrow.pixels[static_cast<std::size_t>(y * width + x)]);
            }
        }
        EXPECT_EQ(wide.height_px, height);
        EXPECT_EQ(wide.width_px, static_cast<int>(expected.size()) / height);
        EXPECT_TRUE(wide.pixels == expected) << width << " x " << height;
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
