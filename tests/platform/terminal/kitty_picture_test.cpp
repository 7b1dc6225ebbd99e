// The picture with the kitty graphics protocol: the whole picture as a
// palette PNG in pieces, and the patches placed over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64_decode.h"
#include "pc/codecs/png.h"
#include "pc/vga/colours.h"
#include "platform/terminal/kitty_picture.h"

namespace torveld::platform::terminal {
namespace {

TEST(EncodeKitty, SendsTheScaledPictureAsAPngInPiecesAndPlacesIt) {
    // A picture large enough to need several pieces: noise does not deflate.
    vga::IndexedImage image;
    image.width_px = 120;
    image.height_px = 90;
    image.palette = vga::default_palette(12);
    std::uint32_t seed = 1;
    for (int i = 0; i < image.width_px * image.height_px; ++i) {
        seed = seed * 1103515245u + 12345u;
        image.pixels.push_back(static_cast<std::uint8_t>((seed >> 16) & 15u));
    }
    const std::string bytes = encode_kitty(image, {3, 2, 5, 7, {120, 90}});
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
    ASSERT_EQ(sent.width_px, 120);
    ASSERT_EQ(sent.height_px, 90);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        ASSERT_EQ(sent.pixels[i], image.palette[image.pixels[i]]) << i;
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
