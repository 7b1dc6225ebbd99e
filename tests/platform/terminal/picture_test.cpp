// Real pixels on the terminal: where the picture goes, how it is scaled, and
// the bytes of the kitty graphics protocol and of sixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64_decode.h"
#include "pc/codecs/png.h"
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

TEST(EncodeKitty, SendsTheScaledPictureAsAPngInPiecesAndPlacesIt) {
    // A picture large enough to need several pieces: noise does not deflate,
    // and at four bits a pixel 160 x 120 of it takes some 9,600 bytes.
    vga::IndexedImage image;
    image.width_px = 160;
    image.height_px = 120;
    image.palette = vga::default_palette(12);
    std::uint32_t seed = 1;
    for (int i = 0; i < image.width_px * image.height_px; ++i) {
        seed = seed * 1103515245u + 12345u;
        image.pixels.push_back(static_cast<std::uint8_t>((seed >> 16) & 15u));
    }
    const std::string bytes = encode_kitty(image, {3, 2, 5, 7, {160, 120}});
    ASSERT_TRUE(bytes.starts_with(kitty_delete() + "\x1b[3;4H\x1b_Ga=T,f=100,q=2,C=1,i=1,p=1,X=5,Y=7,m=1;"));
    std::string data;
    std::size_t pieces = 0;
    for (std::size_t at = bytes.find("\x1b_Ga=T"); at != std::string::npos; at = bytes.find("\x1b_G", at + 1)) {
        const std::size_t start = bytes.find(';', at) + 1;
        const std::size_t end = bytes.find("\x1b\\", start);
        EXPECT_LE(end - start, 4096u);
        data += bytes.substr(start, end - start);
        ++pieces;
    }
    EXPECT_GT(pieces, 2u);
    EXPECT_TRUE(bytes.ends_with("m=0;" + data.substr(data.size() - (data.size() % 4096 == 0 ? 4096 : data.size() % 4096)) + "\x1b\\"));
    const vga::RgbImage sent = codecs::decode_png(test::from_base64(data));
    ASSERT_EQ(sent.width_px, 160);
    ASSERT_EQ(sent.height_px, 120);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        ASSERT_EQ(sent.pixels[i], image.palette[image.pixels[i]]) << i;
    }
}

TEST(EncodeSixel, SetsTheColourRegistersInPercentAndDrawsEveryPixel) {
    vga::IndexedImage image;
    image.width_px = 16;
    image.height_px = 12;
    image.palette = vga::default_palette(12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) image.pixels.push_back(static_cast<std::uint8_t>(x));
    }
    const std::string bytes = encode_sixel(image, {2, 1, 0, 0, {16, 12}});
    EXPECT_TRUE(bytes.starts_with("\x1b[2;3H\x1bP")) << bytes.substr(0, 20);
    EXPECT_NE(bytes.find("\"1;1;16;12"), std::string::npos);
    // 170 is 67 %, 85 is 33 %.
    for (const std::string colour : {"#7;2;67;67;67", "#6;2;67;33;0", "#15;2;100;100;100", "#1;2;0;0;67"}) {
        EXPECT_NE(bytes.find(colour), std::string::npos) << colour;
    }
    EXPECT_TRUE(bytes.ends_with("\x1b\\"));
}

}  // namespace
}  // namespace torveld::platform::terminal
