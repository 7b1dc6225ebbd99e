// Real pixels on the terminal: where the picture goes and how it is scaled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/terminal/picture.h"
#include "backends/terminal/picture_protocol.h"
#include "pc/vga/colours.h"
#include "scaling/coverage_scale.h"

namespace torveld::platform::terminal {
namespace {

struct PlaceCase {
    const char* name;
    scaling::Size picture;
    TerminalPixels terminal;
    GraphicsChoice protocol;
    PicturePlace place;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

static void PrintTo(const PicturePlace& p, std::ostream* os) {
    *os << "cell (" << p.column << ", " << p.row << ") + (" << p.offset_x_px << ", " << p.offset_y_px << "), "
        << p.size.width_px << " x " << p.size.height_px;
}

namespace {

class PlacePicture : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePicture, FitsAtFourToThreeCentred) {
    const PlaceCase& c = GetParam();
    const PicturePlace place = place_picture(c.terminal, make_picture_protocol(c.protocol)->limits(c.terminal));
    EXPECT_EQ(place, c.place);
    if (c.protocol != GraphicsChoice::sixel || place.size.height_px == 0) return;
    // Terminals scroll after sixels that reach the last row; the last row
    // of six is drawn whole.
    const int sixels_bottom = place.row * c.terminal.cell.height_px + (place.size.height_px + 5) / 6 * 6;
    EXPECT_LE(sixels_bottom, (c.terminal.rows - 1) * c.terminal.cell.height_px);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePicture,
    ::testing::ValuesIn(std::vector<PlaceCase>{
        // 800 x 640 pixels: the largest 4:3 is 800 x 600, 20 pixels of border
        // above and below; every page the same (640 x 350 too).
        {"mode12_kitty", {640, 480}, {100, 40, {8, 16}, {}}, GraphicsChoice::kitty, {0, 1, 0, 4, {800, 600}}},
        {"mode9_kitty", {640, 350}, {100, 40, {8, 16}, {}}, GraphicsChoice::kitty, {0, 1, 0, 4, {800, 600}}},
        // The last row stays free for sixels: 800 x 624, the picture starts on a cell.
        {"mode12_sixel", {640, 480}, {100, 40, {8, 16}, {}}, GraphicsChoice::sixel, {0, 0, 0, 0, {800, 600}}},
        // 1280 x 960 fits whole: two terminal pixels per screen pixel.
        {"mode12_scale_2", {640, 480}, {160, 61, {8, 16}, {}}, GraphicsChoice::kitty, {0, 0, 0, 8, {1280, 960}}},
        // A little more room: the picture grows with it, not by whole scales.
        {"mode12_beyond_scale_2", {640, 480}, {170, 62, {8, 16}, {}}, GraphicsChoice::kitty, {2, 0, 2, 0, {1323, 992}}},
        // Odd cells: the kitty picture is centred to the pixel inside its cell.
        {"offset_inside_cell", {640, 480}, {110, 40, {7, 15}, {}}, GraphicsChoice::kitty, {0, 0, 0, 11, {770, 578}}},
        // 61 rows above the last: 976 pixels, 972 of them whole sixels.
        {"sixel_whole_sixels", {640, 480}, {170, 62, {8, 16}, {}}, GraphicsChoice::sixel, {4, 0, 0, 0, {1296, 972}}},
        {"unknown_cell_size", {640, 480}, {100, 40, {0, 0}, {}}, GraphicsChoice::kitty, {}},
        // 31 rows: 30 for the picture, the last one free.
        {"sixel_leaves_the_last_row", {640, 480}, {80, 31, {8, 16}, {}}, GraphicsChoice::sixel, {0, 0, 0, 0, {640, 480}}},
        // 30 rows: 464 pixels above the last, 462 of them whole sixels.
        {"sixel_above_the_last_row", {640, 480}, {80, 30, {8, 16}, {}}, GraphicsChoice::sixel, {1, 0, 0, 0, {616, 462}}},
        // Centred, the sixels would start in row 1 and their last row of six
        // would reach the last row of cells (2 + 72 > 72): one row up.
        {"sixel_moved_up_to_stay_above", {640, 350}, {90, 37, {1, 2}, {}}, GraphicsChoice::sixel, {0, 0, 0, 0, {90, 68}}},
        // Sizes a hostile or odd terminal reports: the picture at most four
        // times the screen each way, no cell of absurd size believed.
        {"cell_of_10000_pixels", {640, 480}, {100, 37, {10000, 10000}, {}}, GraphicsChoice::kitty, {}},
        {"window_of_65535_pixels", {640, 480}, {200, 60, {327, 1092}, {}}, GraphicsChoice::sixel, {}},
        {"at_most_four_times", {640, 480}, {1000, 300, {8, 16}, {}}, GraphicsChoice::kitty, {340, 90, 0, 0, {2560, 1920}}},
        {"65535_cells_of_one_pixel", {640, 480}, {65535, 65535, {1, 1}, {}}, GraphicsChoice::kitty,
         {31487, 31807, 0, 0, {2560, 1920}}},
        // 30000 columns of 64 pixels overflowed an int.
        {"30000_columns_of_large_cells", {640, 480}, {30000, 24, {64, 128}, {}}, GraphicsChoice::sixel,
         {14980, 4, 0, 0, {2560, 1920}}},
        {"largest_cell", {640, 480}, {80, 24, {64, 128}, {}}, GraphicsChoice::kitty, {20, 4, 0, 64, {2560, 1920}}},
        {"one_pixel_beyond", {640, 480}, {80, 24, {65, 128}, {}}, GraphicsChoice::kitty, {}},
    }),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(PlacePicture, KeepsToTheSixelLimit) {
    // 1360 x 976 would hold 1301 x 976: over the limit, so the largest 4:3
    // within it, centred in the whole text area.
    TerminalPixels t{170, 62, {8, 16}, {1000, 1000}};
    EXPECT_EQ(place_picture(t, make_picture_protocol(GraphicsChoice::sixel)->limits(t)), (PicturePlace{22, 7, 0, 0, {1000, 750}}));
}

TEST(TerminalPixels, TheCellFromTheWindowsPixelsElseTheAnswers) {
    TerminalCapabilities answers;
    answers.cell = {10, 20};
    answers.area = {900, 400};
    answers.sixel_max = {1000, 800};
    TerminalCapabilities area_only;
    area_only.area = {900, 400};
    EXPECT_EQ(terminal_pixels(100, 40, {800, 640}, answers), (TerminalPixels{100, 40, {8, 16}, {1000, 800}}));
    EXPECT_EQ(terminal_pixels(100, 40, {}, answers), (TerminalPixels{100, 40, {10, 20}, {1000, 800}}));
    EXPECT_EQ(terminal_pixels(100, 40, {}, area_only), (TerminalPixels{100, 40, {9, 10}, {}}));
    EXPECT_EQ(terminal_pixels(100, 40, {}, {}), (TerminalPixels{100, 40, {}, {}}));
    EXPECT_EQ(terminal_pixels(0, 40, {800, 640}, answers).cell, (scaling::Size{}));
    // The sixel registers the terminal told of go with the picture's room.
    answers.sixel_registers = 256;
    EXPECT_EQ(terminal_pixels(100, 40, {}, answers).sixel_registers, 256);
    EXPECT_EQ(terminal_pixels(100, 40, {}, area_only).sixel_registers, 0);
}

vga::IndexedImage two_by_two() {
    vga::IndexedImage image;
    image.width_px = 2;
    image.height_px = 2;
    image.pixels = {1, 2, 3, 4};
    image.palette = vga::default_palette(12);
    return image;
}

TEST(ScalePicture, RepeatsEachPixelByNearestSampling) {
    const vga::IndexedImage scaled = scale_picture(two_by_two(), {4, 3});
    EXPECT_EQ(scaled.width_px, 4);
    EXPECT_EQ(scaled.height_px, 3);
    EXPECT_EQ(scaled.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

vga::IndexedImage varied(int width_px, int height_px) {
    vga::IndexedImage image;
    image.width_px = width_px;
    image.height_px = height_px;
    image.palette = vga::default_palette(12);
    for (int i = 0; i < width_px * height_px; ++i) image.pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / width_px) % 16));
    return image;
}

TEST(ScaledPicture, ANarrowPartWithItsColumnsRepeatedIsThePart) {
    // Once, twice, three times, and twice across only.
    for (const scaling::Size size : {scaling::Size{64, 48}, scaling::Size{128, 96}, scaling::Size{192, 144},
                                     scaling::Size{128, 48}}) {
        const ScaledPicture picture(varied(64, 48), size);
        ASSERT_TRUE(picture.exact());
        for (const scaling::Rect rect : {scaling::Rect{0, 0, size.width_px, size.height_px}, scaling::Rect{5, 7, 31, 13},
                                         scaling::Rect{size.width_px - 1, size.height_px - 1, 1, 1}}) {
            const PicturePart part = picture.part(rect);
            const NarrowPart narrow = picture.narrow(rect);
            std::vector<std::uint8_t> widened;
            for (int y = 0; y < rect.height_px; ++y) {
                for (std::size_t x = 0; x < narrow.counts.size(); ++x) {
                    widened.insert(widened.end(), static_cast<std::size_t>(narrow.counts[x]),
                                   narrow.indexed.pixels[static_cast<std::size_t>(y) * narrow.counts.size() + x]);
                }
            }
            EXPECT_EQ(widened, part.indexed.pixels) << size.width_px << " x " << size.height_px << " at " << rect.x;
        }
    }
}

// As the window scales: whole scales exact, any other size by coverage
// (blended across split pixels, averaged where smaller).
TEST(ScaledPicture, WholeScalesAreExactPixelsElseCoverage) {
    const vga::IndexedImage image = varied(64, 48);
    const ScaledPicture same(image, {64, 48});
    EXPECT_TRUE(same.exact());
    EXPECT_EQ(same.whole().indexed.pixels, image.pixels);
    EXPECT_EQ(ScaledPicture(image, {128, 96}).whole().indexed.pixels, scale_picture(image, {128, 96}).pixels);
    for (const scaling::Size size : {scaling::Size{60, 45}, scaling::Size{64, 47}, scaling::Size{63, 96},
                                     scaling::Size{96, 72}, scaling::Size{85, 64}}) {
        ScaledPicture other(image, size);
        EXPECT_FALSE(other.exact()) << size.width_px << " x " << size.height_px;
        std::vector<std::uint32_t> covered(static_cast<std::size_t>(size.width_px * size.height_px));
        scaling::scale_covering(image, size, {0, 0, size.width_px, size.height_px}, covered.data(),
                                static_cast<std::size_t>(size.width_px));
        for (std::uint32_t& c : covered) c &= 0xFFFFFFu;
        EXPECT_EQ(other.whole().colours, covered) << size.width_px << " x " << size.height_px;
        // A later picture of the same page: only its changed part is scaled
        // again, and the colours are those of the new picture scaled whole.
        vga::IndexedImage next = image;
        for (int y = 10; y < 14; ++y) {
            for (int x = 20; x < 33; ++x) next.pixels[static_cast<std::size_t>(y * 64 + x)] = 15;
        }
        const std::vector<scaling::Rect> changed{{19, 9, 15, 6}};
        other.redo(next, changed);
        const ScaledPicture fresh(next, size);
        EXPECT_EQ(other.whole().colours, fresh.whole().colours) << size.width_px << " x " << size.height_px;
    }
}

TEST(Base64, GivesTheStandardsExamples) {
    const std::string text = "foobar";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::vector<std::string> expected{"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (std::size_t n = 0; n <= text.size(); ++n) EXPECT_EQ(base64(bytes, n), expected[n]) << n;
}

}  // namespace
}  // namespace torveld::platform::terminal
