// A frame shown as one picture on a terminal that draws pixels: printed text
// is part of the picture, and a frame already shown is not sent again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base64_decode.h"
#include "pc/codecs/png.h"
#include "pc/vga/colours.h"
#include "platform/terminal/grid_writer.h"
#include "platform/terminal/picture_screen.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld::platform::terminal {
namespace {

TEST(PictureScreen, PrintedTextIsPartOfThePictureNotCharacters) {
    // The failure report and its prompt on a graphics page: in the picture's
    // pixels, as in the window, and nowhere as text.
    test::RecordingFailure failure;
    Screen screen(failure);
    screen.set_screen_mode(9);
    screen.locate(3, 1);
    screen.print_text("Hit any key to return to system", false);
    PictureScreen pictures(PictureProtocol::kitty);
    GridWriter writer(ColourDepth::true_colour);
    const TerminalPixels terminal{80, 30, {8, 16}, {}};  // 640 x 480: the picture at 640 x 480
    const std::optional<std::string> bytes = pictures.show(screen.state().contents, terminal, writer);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Hit any"), std::string::npos);
    std::string data;
    for (std::size_t at = bytes->find("\x1b_Ga=T"); at != std::string::npos; at = bytes->find("\x1b_G", at + 1)) {
        const std::size_t start = bytes->find(';', at) + 1;
        data += bytes->substr(start, bytes->find("\x1b\\", start) - start);
    }
    const vga::RgbImage sent = codecs::decode_png(test::from_base64(data));
    ASSERT_EQ(sent.width_px, 640);
    ASSERT_EQ(sent.height_px, 480);
    // The "H" of row 3 in white: somewhere in its cell (rows 28 to 41 of 350,
    // 38 to 56 of 480) a white pixel.
    int white = 0;
    for (int y = 38; y < 57; ++y) {
        for (int x = 0; x < 8; ++x) white += sent.pixels[static_cast<std::size_t>(y * 640 + x)] == Rgb{255, 255, 255};
    }
    EXPECT_GT(white, 10);
    // The same frame again: nothing to send.
    EXPECT_EQ(pictures.show(screen.state().contents, terminal, writer), std::string{});
}

}  // namespace
}  // namespace torveld::platform::terminal
