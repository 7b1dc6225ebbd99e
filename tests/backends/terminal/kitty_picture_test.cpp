// The picture with the kitty graphics protocol: the whole picture as a
// palette PNG in pieces, and the patches placed over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64_decode.h"
#include "codecs/png.h"
#include "pc/vga/colours.h"
#include "backends/terminal/kitty_picture.h"

namespace torveld::platform::terminal {
namespace {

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

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

vga::IndexedImage striped(int width_px, int height_px) {
    vga::IndexedImage image;
    image.width_px = width_px;
    image.height_px = height_px;
    image.palette = vga::default_palette(12);
    for (int i = 0; i < width_px * height_px; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i / width_px % 16));
    return image;
}

TEST(EncodeKittyPart, APatchIsPlacedOverThePictureAtItsPixel) {
    // The picture from 5, 7 pixels into cell (3, 2) of 8 x 16 cells; the part
    // at 10, 20 in it: 15, 27 from that cell's corner, so cell (4, 3) and
    // 7, 11 pixels into it. Patch 2 is image 3 at z-index 2.
    const ScaledPicture picture(striped(64, 48), {64, 48});
    const std::string bytes = encode_kitty_part(picture, {10, 20, 5, 3}, {3, 2, 5, 7, {64, 48}}, {8, 16}, 2);
    ASSERT_TRUE(bytes.starts_with("\x1b[4;5H\x1b_Ga=T,f=100,q=2,C=1,i=3,p=1,z=2,X=7,Y=11;")) << bytes.substr(1, 60);
    const std::size_t start = bytes.find(';', bytes.find("\x1b_G")) + 1;
    const vga::RgbImage sent = codecs::decode_png(test::from_base64(bytes.substr(start, bytes.find("\x1b\\") - start)));
    ASSERT_EQ(sent.width_px, 5);
    ASSERT_EQ(sent.height_px, 3);
    EXPECT_EQ(sent.pixels[0], picture.native().palette[20 % 16]);
    EXPECT_EQ(sent.pixels[14], picture.native().palette[22 % 16]);
}

TEST(EncodeKittyPart, APictureSmallerThanTheScreenGoesAsDeflatedRgb) {
    const ScaledPicture picture(striped(64, 48), {32, 24});
    ASSERT_FALSE(picture.exact());
    const std::string bytes = encode_kitty_part(picture, {0, 0, 32, 24}, {0, 0, 0, 0, {32, 24}}, {8, 16}, 0);
    EXPECT_TRUE(bytes.starts_with("\x1b[1;1H\x1b_Ga=T,f=24,o=z,s=32,v=24,q=2,C=1,i=1,p=1,X=0,Y=0;"))
        << bytes.substr(1, 60);
}

TEST(KittyDelete, TakesOffThePictureAndItsPatches) {
    EXPECT_EQ(kitty_delete(), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
    EXPECT_EQ(kitty_delete(2), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b_Ga=d,d=I,i=2,q=2\x1b\\\x1b_Ga=d,d=I,i=3,q=2\x1b\\");
}

}  // namespace
}  // namespace torveld::platform::terminal
