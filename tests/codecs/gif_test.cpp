// The GIF encoder on small animations: what giflib's own decoder reads back,
// and the frames it refuses with the cause.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "host/output_file.h"
#include "codecs/gif.h"
#include "pc/vga/colours.h"
#include "temp_dir.h"

namespace torveld::codecs {
namespace {

// Encodes small animations two ways, whole through encode_gif and frame by frame through
// GifEncoder, then reads the bytes back with read_gif. The frames read are compared field by field
// and drawn in order onto a GifScreen, which shows what each leaves visible. Refusals are checked
// by the text of the exception. The colour numbers in the frames index this palette, so expected
// colours can be looked up here.
const std::array<platform::Rgb, 16> standard = vga::default_palette(platform::text_mode);

// Returns the text "no error" when f succeeds, so a refusal that does not happen fails the
// comparison with a readable message. An exception of another kind passes through and fails the
// test.
std::string error_of(auto&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(GifEncoder, WritesWhatGiflibReadsBack) {
    // An 8 x 6 screen: first whole, black with a blue 4 x 2 rectangle at
    // (2, 2); then one yellow pixel at (5, 3) drawn over it.
    GifFrame whole{{0, 0, 8, 6}, std::vector<std::uint8_t>(8 * 6, 0), 100, std::nullopt, GifDisposal::keep};
    // Rows 2 and 3, columns 2 to 5, stored row by row: (2, 2) is index 18 and (5, 3) is index 29.
    // The later dot therefore covers the rectangle's bottom right corner.
    for (int y = 2; y < 4; ++y) {
        for (int x = 2; x < 6; ++x) whole.pixels[static_cast<std::size_t>(y * 8 + x)] = 1;
    }
    const GifFrame dot{{5, 3, 1, 1}, {14}, 50, std::nullopt, GifDisposal::keep};
    const GifAnimation animation{{8, 6, standard, true}, {whole, dot}};
    const test::TempDir dir;
    const auto bytes = encode_gif(animation);
    host::write_output_file(dir / "a.gif", std::as_bytes(std::span(bytes)));
    const test::GifRead gif = test::read_gif(dir / "a.gif");
    EXPECT_EQ(gif.width_px, 8);
    EXPECT_EQ(gif.height_px, 6);
    EXPECT_EQ(gif.palette, std::vector<platform::Rgb>(standard.begin(), standard.end()));
    // In a GIF a loop count of 0 means repeat without end. The header's true asks for it.
    EXPECT_EQ(gif.loop_count, 0);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].pixels, whole.pixels);
    EXPECT_EQ(gif.frames[0].delay_hundredths, 100);
    EXPECT_EQ(gif.frames[1].area, (vga::Rect{5, 3, 1, 1}));
    EXPECT_EQ(gif.frames[1].pixels, std::vector<std::uint8_t>{14});
    EXPECT_EQ(gif.frames[1].delay_hundredths, 50);
    EXPECT_EQ(gif.frames[1].disposal_mode, DISPOSE_DO_NOT);
    // Drawn in order, the dot must replace blue at (5, 3) and leave the rest of the first frame
    // standing.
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
    // Each case is the sole frame of its animation, hence "frame 1" throughout. The first spans
    // columns 5 to 8 where the last is 7. The empty frame has as many pixels as its size asks for,
    // none, so it is its area that is refused.
    const std::vector<Case> cases{
        {"off the screen", {{5, 0, 4, 1}, {1, 1, 1, 1}, 1, std::nullopt, GifDisposal::keep},
         "cannot write GIF: frame 1: does not lie on the 8 x 6 screen"},
        {"too few pixels", {{0, 0, 2, 2}, {1, 1, 1}, 1, std::nullopt, GifDisposal::keep},
         "cannot write GIF: frame 1: pixels do not fill its size"},
        {"no pixels", {{0, 0, 0, 0}, {}, 1, std::nullopt, GifDisposal::keep},
         "cannot write GIF: frame 1: does not lie on the 8 x 6 screen"},
        {"a colour beyond 15", {{0, 0, 1, 1}, {16}, 1, std::nullopt, GifDisposal::keep},
         "cannot write GIF: frame 1: colour number 16 is beyond the 16-colour palette"},
        {"a transparent colour beyond 15", {{0, 0, 1, 1}, {1}, 1, 16, GifDisposal::keep},
         "cannot write GIF: frame 1: transparent colour number 16 is beyond the 16-colour palette"},
    };
    for (const Case& c : cases) {
        GifAnimation gif{{8, 6, standard, true}, {c.frame}};
        try {
            encode_gif(gif);
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
    EXPECT_THROW(encode_gif(GifAnimation{{8, 6, standard, true}, {}}), std::runtime_error);
}

TEST(GifEncoder, EncodesFrameByFrameWithTransparentPixelsAndFramesPutBack) {
    GifEncoder encoder(GifHeader{4, 2, standard, false});
    const std::size_t header_bytes = encoder.size();
    const GifFrame first{{0, 0, 4, 2}, {1, 1, 2, 2, 3, 3, 4, 4}, 10, std::nullopt, GifDisposal::keep};
    // Number 0 draws nothing: only (1, 0) and (2, 1) change.
    const GifFrame second{{0, 0, 4, 2}, {0, 9, 0, 0, 0, 0, 9, 0}, 20, 0, GifDisposal::keep};
    // Compressed ahead, put with its delay and disposal afterwards: a white
    // column that the player puts back, then a pixel as it then is.
    const GifImage column = encoder.compress({3, 0, 1, 2}, std::nullopt, [](int, std::span<std::uint8_t> row) {
        row[0] = 15;
    });
    EXPECT_EQ(encoder.size(), header_bytes);  // compressed, not appended
    encoder.put(first);
    const std::size_t before_column = encoder.size();
    encoder.put(column, 30, GifDisposal::restore_previous);
    // The control block of 8 bytes, then the compressed frame as it was made.
    EXPECT_EQ(encoder.size(), before_column + 8 + column.bytes.size());

    // A refused frame leaves the file as it was, and the next one goes on.
    const std::size_t before_refusal = encoder.size();
    // Columns 3 and 4 are asked for on a screen whose last column is 3.
    EXPECT_THROW(encoder.put(GifFrame{{3, 0, 2, 1}, {1, 1}, 1, std::nullopt, GifDisposal::keep}), std::runtime_error);
    EXPECT_THROW(encoder.put(GifFrame{{0, 0, 1, 1}, {17}, 1, std::nullopt, GifDisposal::keep}), std::runtime_error);
    // Two frames are in the file by now, so the refused one counts as the third. The refusals
    // before it have not moved the number on.
    EXPECT_EQ(error_of([&] {
                  (void)encoder.compress({0, 0, 2, 1}, std::nullopt,
                                         [](int, std::span<std::uint8_t> row) { row[1] = 16; });
              }),
              "cannot write GIF: frame 3: colour number 16 is beyond the 16-colour palette");
    EXPECT_EQ(encoder.size(), before_refusal);
    encoder.put(second);

    const std::vector<std::uint8_t> bytes = encoder.finish();
    const test::GifRead gif = test::read_gif(bytes);
    EXPECT_EQ(gif.loop_count, std::nullopt);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].transparent, std::nullopt);
    EXPECT_EQ(gif.frames[1].disposal_mode, DISPOSE_PREVIOUS);
    EXPECT_EQ(gif.frames[1].delay_hundredths, 30);
    EXPECT_EQ(gif.frames[2].transparent, std::optional<std::uint8_t>{0});
    EXPECT_EQ(gif.frames[2].delay_hundredths, 20);
    test::GifScreen screen(gif);
    const platform::Rgb blue = standard[1], green = standard[2], cyan = standard[3], red = standard[4],
                        light_blue = standard[9], white = standard[15];
    screen.draw(gif.frames[0]);
    screen.draw(gif.frames[1]);
    // The column at x = 3 covers the last pixel of both rows, green above and red below, with
    // white.
    EXPECT_EQ(screen.pixels(), (std::vector<platform::Rgb>{blue, blue, green, white, cyan, cyan, red, white}));
    screen.draw(gif.frames[2]);
    // Restoring the previous picture brings green and red back at x = 3 before the last frame is
    // drawn. Its number 0 is transparent, so light blue lands at (1, 0) and (2, 1) alone.
    EXPECT_EQ(screen.pixels(),
              (std::vector<platform::Rgb>{blue, light_blue, green, green, cyan, cyan, light_blue, red}));

    // Ended, it takes nothing more.
    EXPECT_THROW(encoder.put(first), std::runtime_error);
    EXPECT_THROW((void)encoder.finish(), std::runtime_error);
    GifEncoder empty(GifHeader{4, 2, standard, true});
    // An encoder without frames can be made; it is finish that refuses. A screen of no width is
    // refused earlier, by the constructor.
    EXPECT_EQ(error_of([&] { (void)empty.finish(); }), "cannot write GIF: no frames");
    EXPECT_EQ(error_of([] { GifEncoder encoder(GifHeader{0, 2, standard, true}); }),
              "cannot write GIF: the screen must be 1 to 65535 pixels wide and high");
}

}  // namespace
}  // namespace torveld::codecs
