// The GIF encoder on small animations: what giflib's own decoder reads back,
// and the frames it refuses with the cause.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "host/output_file.h"
#include "pc/codecs/gif.h"
#include "pc/vga/colours.h"
#include "temp_dir.h"

namespace torveld::codecs {
namespace {

const std::array<platform::Rgb, 16> standard = vga::default_palette(platform::text_mode);

TEST(GifEncoder, WritesWhatGiflibReadsBack) {
    // An 8 x 6 screen: first whole, black with a blue 4 x 2 rectangle at
    // (2, 2); then one yellow pixel at (5, 3) drawn over it.
    GifFrame whole{{0, 0, 8, 6}, std::vector<std::uint8_t>(8 * 6, 0), 100};
    for (int y = 2; y < 4; ++y) {
        for (int x = 2; x < 6; ++x) whole.pixels[static_cast<std::size_t>(y * 8 + x)] = 1;
    }
    const GifAnimation animation{8, 6, standard, true, {whole, GifFrame{{5, 3, 1, 1}, {14}, 50}}};
    const test::TempDir dir;
    const auto bytes = encode_gif(animation);
    host::write_output_file(dir / "a.gif", std::as_bytes(std::span(bytes)));
    const test::GifRead gif = test::read_gif(dir / "a.gif");
    EXPECT_EQ(gif.width_px, 8);
    EXPECT_EQ(gif.height_px, 6);
    EXPECT_EQ(gif.palette, std::vector<platform::Rgb>(standard.begin(), standard.end()));
    EXPECT_EQ(gif.loop_count, 0);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].pixels, whole.pixels);
    EXPECT_EQ(gif.frames[0].delay_hundredths, 100);
    EXPECT_EQ(gif.frames[1].area, (vga::Rect{5, 3, 1, 1}));
    EXPECT_EQ(gif.frames[1].pixels, std::vector<std::uint8_t>{14});
    EXPECT_EQ(gif.frames[1].delay_hundredths, 50);
    EXPECT_EQ(gif.frames[1].disposal, DISPOSE_DO_NOT);
    test::GifScreen screen(gif);
    for (const auto& f : gif.frames) screen.draw(f);
    EXPECT_EQ(screen.at(5, 3), (platform::Rgb{255, 255, 85}));
    EXPECT_EQ(screen.at(2, 2), (platform::Rgb{0, 0, 170}));
    EXPECT_EQ(screen.at(0, 0), (platform::Rgb{}));
}

TEST(GifEncoder, RefusesFramesItCannotWrite) {
    struct Case {
        const char* what;
        GifFrame frame;
        const char* message;
    };
    const std::vector<Case> cases{
        {"off the screen", {{5, 0, 4, 1}, {1, 1, 1, 1}, 1},
         "cannot write GIF: frame 1: does not lie on the 8 x 6 screen"},
        {"too few pixels", {{0, 0, 2, 2}, {1, 1, 1}, 1}, "cannot write GIF: frame 1: pixels do not fill its size"},
        {"no pixels", {{0, 0, 0, 0}, {}, 1}, "cannot write GIF: frame 1: does not lie on the 8 x 6 screen"},
        {"a colour beyond 15", {{0, 0, 1, 1}, {16}, 1},
         "cannot write GIF: frame 1: colour number 16 is beyond the 16-colour palette"},
    };
    for (const Case& c : cases) {
        GifAnimation gif{8, 6, standard, true, {c.frame}};
        try {
            encode_gif(gif);
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
    EXPECT_THROW(encode_gif(GifAnimation{8, 6, standard, true, {}}), std::runtime_error);
}

}  // namespace
}  // namespace torveld::codecs
