// Our own sixel encoder: pictures read back by libsixel's decoder equal to
// their pixels (their columns repeated as the counts say), the same as
// libsixel's own encoding reads back, only the registers used defined,
// pictures that are not whole refused, and memory that runs out a
// PictureError with nothing written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/picture_error.h"
#include "backends/terminal/sixel_bands.h"
#include "sixel_reference/sixel_encoder.h"
#include "sixel_reference/sixel_widen.h"
#include "sixel_decode.h"

namespace torveld::platform::terminal {
namespace {

// A sixel channel in percent, read back to the 0-255 scale: within 2 of it.
bool close_to(Rgb a, Rgb b) {
    // A percent step is 2.55 of 255, so a channel seldom comes back exactly: 85 is 33.3 %, is sent
    // as 33 and reads back as 84.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

enum class Pixels { stripes, runs, noise };

// `registers` is the divisor that keeps pixels in range, so it must be at least 1, and at most 256
// since a pixel is one byte. `counts`, unless empty, needs an entry for each of the `width_px`
// columns, as the tests index it by column.
struct BandCase {
    const char* name;
    int width_px;
    int height_px;
    int registers;
    Pixels pixels;
    std::vector<int> counts;  // empty: one terminal column each
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

struct Picture {
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> registers;
    SixelImage image(const BandCase& c) const { return {c.width_px, c.height_px, pixels, registers}; }
};

// The seed is fixed, so both parameterised tests, each building the picture for itself, see the
// same one for a case. Registers are drawn from the generator before the pixels; changing that
// order changes the noise pictures.
Picture picture_of(const BandCase& c) {
    Picture p;
    std::mt19937 random(7);
    for (int i = 0; i < c.registers; ++i) {
        // A braced list is evaluated left to right, so the three draws land in r, g and b in that
        // order with every compiler.
        p.registers.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                               static_cast<std::uint8_t>(random())});
    }
    for (int y = 0; y < c.height_px; ++y) {
        for (int x = 0; x < c.width_px; ++x) {
            int v = 0;
            switch (c.pixels) {
                // Neighbours across differ by 5 and each row is shifted by one: with 16 registers,
                // x = 3, y = 2 gives 17, register 1.
                case Pixels::stripes: v = x * 5 + y; break;
                // x = 14, y = 4 gives 2 + 3 = 5, the same as its neighbours up to x = 20 and the
                // rows down to y = 7.
                case Pixels::runs: v = x / 7 + (y / 4) * 3; break;  // runs across, equal rows down
                // The cast can make this negative. With 256 registers the remainder still wraps to
                // a register there is: -1 becomes 255.
                case Pixels::noise: v = static_cast<int>(random()); break;
            }
            p.pixels.push_back(static_cast<std::uint8_t>(v % c.registers));
        }
    }
    return p;
}

class AppendSixelBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(AppendSixelBands, ThePictureReadsBackWithItsColumnsRepeated) {
    const BandCase& c = GetParam();
    const Picture p = picture_of(c);
    // Text already in the string must stay in front, since the encoder appends.
    std::string out = "before";
    append_sixel_bands(out, p.image(c), c.counts);
    ASSERT_TRUE(out.starts_with("before\x1bPq\"1;1;")) << out.substr(0, 20);
    ASSERT_TRUE(out.ends_with("\x1b\\"));
    std::vector<int> columns;  // the image's column under each terminal column
    // Counts of 1, 4, 2, 1, 3, 2 give columns 0, 1 1 1 1, 2 2, 3, 4 4 4, 5 5: thirteen for an
    // image six wide.
    for (int x = 0; x < c.width_px; ++x) columns.insert(columns.end(), c.counts.empty() ? 1 : c.counts[x], x);
    const vga::RgbImage back = test::decode_sixels(out.substr(6));
    ASSERT_EQ(back.width_px, static_cast<int>(columns.size()));
    // A band is six rows, so 23 rows take four bands; the height must read back as 23, not 24.
    ASSERT_EQ(back.height_px, c.height_px);
    for (int y = 0; y < c.height_px; ++y) {
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Rgb wanted = p.registers[p.pixels[static_cast<std::size_t>(y * c.width_px + columns[x])]];
            ASSERT_TRUE(close_to(back.pixels[static_cast<std::size_t>(y) * columns.size() + x], wanted))
                << "pixel " << x << ", " << y;
        }
    }
}

// libsixel's encoding, widened by lengthening its runs where there are counts.
TEST_P(AppendSixelBands, ReadsBackAsLibsixelsOwnEncodingDoes) {
    const BandCase& c = GetParam();
    const Picture p = picture_of(c);
    std::string ours;
    append_sixel_bands(ours, p.image(c), c.counts);
    std::string libsixel;
    append_sixels(libsixel, p.image(c));
    if (!c.counts.empty()) {
        std::string widened;
        append_widened_sixels(widened, libsixel, c.counts);
        libsixel = widened;
    }
    const vga::RgbImage a = test::decode_sixels(ours);
    const vga::RgbImage b = test::decode_sixels(libsixel);
    ASSERT_EQ(a.width_px, b.width_px);
    ASSERT_EQ(a.height_px, b.height_px);
    // Compared exactly, without the tolerance of close_to: both encodings go through percent and
    // the same decoder, so a channel rounded differently shows here.
    EXPECT_EQ(a.pixels, b.pixels);
}

// Every case runs through both tests. Its name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendSixelBands,
    ::testing::ValuesIn(std::vector<BandCase>{
        // Odd sizes, so that the last band is cut short.
        {"stripes_37x23", 37, 23, 16, Pixels::stripes, {}},
        {"runs_200x50", 200, 50, 16, Pixels::runs, {}},
        {"noise_256_registers", 61, 19, 256, Pixels::noise, {}},
        // Less than a band high: drawn at its place, not a band lower.
        {"one_row", 5, 1, 16, Pixels::stripes, {}},
        {"five_rows", 9, 5, 16, Pixels::stripes, {}},
        {"one_band", 3, 6, 16, Pixels::stripes, {}},
        {"one_pixel", 1, 1, 1, Pixels::stripes, {}},
        // Widened: runs lengthened to the columns they stand for.
        {"widened_by_three", 10, 13, 16, Pixels::stripes, std::vector<int>(10, 3)},
        {"widened_unevenly", 6, 8, 16, Pixels::runs, {1, 4, 2, 1, 3, 2}},
        {"widened_noise", 23, 17, 256, Pixels::noise, std::vector<int>(23, 2)},
    }),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST(AppendSixelBands, DefinesOnlyTheRegistersItsPixelsUse) {
    std::vector<Rgb> registers(256, Rgb{10, 20, 30});
    registers[7] = {255, 0, 0};
    registers[200] = {0, 0, 255};
    const std::vector<std::uint8_t> pixels{7, 7, 200, 200, 7, 200};
    std::string out;
    append_sixel_bands(out, {3, 2, pixels, registers});
    // The search starts just past the # of #200, so the text compared ends before the next #. Any
    // other register defined before, between or right after these two would make it differ.
    EXPECT_EQ(out.substr(0, out.find('#', out.find("#200") + 1)), "\x1bPq\"1;1;3;2#7;2;100;0;0#200;2;0;0;100");
}

TEST(AppendSixelBands, APictureThatIsNotWholeIsRefused) {
    const std::vector<std::uint8_t> pixels(12, 1);
    std::vector<std::uint8_t> beyond = pixels;
    // The palette has registers 0 to 15, so 16 is the first one beyond it.
    beyond[5] = 16;
    const std::array<Rgb, 16> registers = vga::default_palette(12);
    const std::vector<Rgb> none;
    const std::vector<int> ones(4, 1);
    struct Refused {
        const char* name;
        SixelImage image;
        std::vector<int> counts;
    };
    // Each entry breaks one thing: 4 x 4 needs 16 pixels where there are 12, three counts do not
    // cover four columns, and a count of 0 would drop a column.
    for (const Refused& r : std::vector<Refused>{
             {"pixels_short", {4, 4, pixels, registers}, {}},
             {"register_beyond", {4, 3, beyond, registers}, {}},
             {"no_registers", {4, 3, pixels, none}, {}},
             {"no_pixels", {0, 0, {}, registers}, {}},
             {"counts_short", {4, 3, pixels, registers}, {1, 1, 1}},
             {"count_zero", {4, 3, pixels, registers}, {1, 0, 1, 1}},
         }) {
        std::string out = "kept";
        EXPECT_THROW(append_sixel_bands(out, r.image, r.counts), PictureError) << r.name;
        EXPECT_EQ(out, "kept") << r.name;
    }
    // The same picture unbroken, with a count for each column, is accepted, so the refusals above
    // come from what each entry changed.
    std::string out;
    EXPECT_NO_THROW(append_sixel_bands(out, {4, 3, pixels, registers}, ones));
}

// An allocator that fails at the first request, whatever the size, as malloc does by returning
// null.
void* no_memory(std::size_t) { return nullptr; }

TEST(AppendSixelBands, MemoryThatRunsOutIsPictureErrorAndNothingIsWritten) {
    const std::vector<std::uint8_t> pixels(40, 3);
    const std::array<Rgb, 16> registers = vga::default_palette(12);
    std::string out = "kept";
    try {
        append_sixel_bands(out, {8, 5, pixels, registers}, {}, no_memory);
        // Not fatal, so the check after the try block still runs and shows whether anything was
        // written.
        ADD_FAILURE() << "encoded without memory";
    } catch (const PictureError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot encode the picture as sixels: out of memory");
    }
    EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace torveld::platform::terminal
