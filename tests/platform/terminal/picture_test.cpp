// Real pixels on the terminal: where the picture goes and how it is scaled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "platform/terminal/picture.h"

namespace torveld::platform::terminal {
namespace {

struct PlaceCase {
    const char* name;
    scaling::Size picture;
    TerminalPixels terminal;
    PictureProtocol protocol;
    PicturePlace place;
};

class PlacePicture : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePicture, FitsAtFourToThreeCentred) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(place_picture(c.picture, c.terminal, c.protocol), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePicture,
    ::testing::ValuesIn(std::vector<PlaceCase>{
        // 800 x 640 pixels: mode 12 at one pixel per pixel, 80 pixels of border each side.
        {"mode12_kitty", {640, 480}, {100, 40, {8, 16}, {}}, PictureProtocol::kitty, {10, 5, 0, 0, {640, 480}}},
        // The last row stays free for sixels: 800 x 624, the picture starts on a cell.
        {"mode12_sixel", {640, 480}, {100, 40, {8, 16}, {}}, PictureProtocol::sixel, {10, 4, 0, 0, {640, 480}}},
        // 640 x 350 at 4:3 fills the width.
        {"mode9_kitty", {640, 350}, {100, 40, {8, 16}, {}}, PictureProtocol::kitty, {0, 1, 0, 4, {800, 600}}},
        // Twice the pixels: two terminal pixels per screen pixel.
        {"mode12_scale_2", {640, 480}, {170, 62, {8, 16}, {}}, PictureProtocol::kitty, {5, 1, 0, 0, {1280, 960}}},
        // Odd cells: the kitty picture is centred to the pixel inside its cell.
        {"offset_inside_cell", {640, 480}, {110, 40, {7, 15}, {}}, PictureProtocol::kitty, {9, 4, 2, 0, {640, 480}}},
        {"sixel_scale_2", {640, 480}, {170, 62, {8, 16}, {}}, PictureProtocol::sixel, {5, 0, 0, 0, {1280, 960}}},
        {"unknown_cell_size", {640, 480}, {100, 40, {0, 0}, {}}, PictureProtocol::kitty, {}},
    }),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(PlacePicture, KeepsToTheSixelLimit) {
    // Twice the pixels would be 1280 x 960: over the limit, so once, centred
    // in the whole text area.
    TerminalPixels t{170, 62, {8, 16}, {1000, 1000}};
    EXPECT_EQ(place_picture({640, 480}, t, PictureProtocol::sixel), (PicturePlace{45, 15, 0, 0, {640, 480}}));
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

TEST(Base64, GivesTheStandardsExamples) {
    const std::string text = "foobar";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::vector<std::string> expected{"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (std::size_t n = 0; n <= text.size(); ++n) EXPECT_EQ(base64(bytes, n), expected[n]) << n;
}

}  // namespace
}  // namespace torveld::platform::terminal
