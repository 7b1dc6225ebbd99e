// The show recorded as show.gif, read back with giflib's decoder and composed
// frame by frame as a player shows it: every page held for its pause's length,
// the notice page blinking, the pictures equal to the recorded PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <memory>
#include <tuple>
#include <stdexcept>
#include <string>

#include "gif_reader.h"
#include "pc/vga/colours.h"
#include "png_file.h"
#include "recorded_show.h"

namespace torveld {
namespace {

using vga::RgbImage;

std::string pause_file(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "pause-%02zu.png", number);
    return name;
}

int hundredths_of(const std::string& seconds) { return static_cast<int>(std::lround(std::stod(seconds) * 100)); }

// Where the blink turns fall, in hundredths from the start of the page: the
// k-th turn at the first whole millisecond of k * 16 / 70 s, to the nearest
// hundredth.
int blink_turn_hundredths(int k) {
    const long ms = (static_cast<long>(k) * 16'000 + 69) / 70;
    return static_cast<int>((ms + 5) / 10);
}

// How show.gif shows the pages: filling a 720 x 540 picture at 4:3 (the
// default), or each at its own pixels in the middle of a 720 x 480 one
// (--aspect=off).
struct GifAspect {
    const char* name;
    bool keep_aspect;
    int width_px;
    int height_px;
    std::uintmax_t most_bytes;  // the file's size at most
};

void PrintTo(const GifAspect& aspect, std::ostream* out) { *out << aspect.name; }

// The screen row that shows row y of a picture height_px rows high.
int screen_row(const GifAspect& aspect, int y, int height_px) {
    if (!aspect.keep_aspect) return (aspect.height_px - height_px) / 2 + y;
    for (int row = 0; row < aspect.height_px; ++row) {
        if ((2L * row + 1) * height_px / (2L * aspect.height_px) == y) return row;
    }
    throw std::logic_error("no screen row shows that row");
}

// The first picture's characters at row 19, column 11: the blinking "BONUS!".
bool bonus_shown(const GifAspect& aspect, const test::GifScreen& screen) {
    // A pixel of the 'B' glyph's vertical stroke in cell (19, 11) of the
    // 720 x 400 text picture, which is as wide as the screen.
    const int x = 10 * 9 + 1, y = screen_row(aspect, 18 * 16 + 7, 400);
    return screen.at(x, y) == platform::Rgb{255, 255, 255};
}

// Whether the screen shows the picture as the animation places it.
bool shows_page(const GifAspect& aspect, const test::GifScreen& screen, const RgbImage& picture) {
    return aspect.keep_aspect ? test::shows_filled(screen, picture) : test::shows(screen, picture);
}

// The show is recorded once for each aspect. A recording or a GIF that fails
// fails every test of its aspect: the cause is kept and each test stops on
// it (an exception out of a suite's set-up would have GoogleTest skip them,
// and a skipped test passes the run).
class ShowGif : public testing::TestWithParam<GifAspect> {
protected:
    struct Recorded {
        std::unique_ptr<test::RecordedShow> show;
        std::unique_ptr<test::GifRead> gif;
        std::string error;
    };
    static void TearDownTestSuite() { recorded_.clear(); }
    void SetUp() override {
        Recorded& r = recorded_[GetParam().keep_aspect];
        if (!r.show && r.error.empty()) {
            try {
                r.show = std::make_unique<test::RecordedShow>(platform::HeadlessOptions{}, GetParam().keep_aspect);
                if (r.show->status != 0) {
                    throw std::runtime_error("the show ended with " + std::to_string(r.show->status));
                }
                r.gif = std::make_unique<test::GifRead>(test::read_gif(r.show->dir / "show.gif"));
            } catch (const std::exception& e) {
                r.error = e.what();
            }
        }
        if (!r.error.empty()) FAIL() << "the recorded show could not be read: " << r.error;
        show_ = r.show.get();
        gif_ = r.gif.get();
    }
    static std::map<bool, Recorded> recorded_;
    test::RecordedShow* show_ = nullptr;
    test::GifRead* gif_ = nullptr;
};

std::map<bool, ShowGif::Recorded> ShowGif::recorded_;

TEST_P(ShowGif, IsOneLoopingAnimationInTheSixteenColoursOfChangedRectangles) {
    const GifAspect& aspect = GetParam();
    const test::GifRead& gif = *gif_;
    EXPECT_EQ(gif.width_px, aspect.width_px);
    EXPECT_EQ(gif.height_px, aspect.height_px);
    ASSERT_EQ(gif.palette.size(), 16u);
    const auto standard = vga::default_palette(platform::text_mode);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(gif.palette[i], standard[i]) << "colour " << i;
    EXPECT_EQ(gif.loop_count, 0);

    // 434 blink phases of the notice page, then one frame for each of the
    // other 13 pauses; the final screen is the last pause's.
    ASSERT_EQ(gif.frames.size(), 447u);
    int total_hundredths = 0;
    for (const test::GifReadFrame& frame : gif.frames) {
        EXPECT_TRUE(frame.disposal_mode == DISPOSE_DO_NOT || frame.disposal_mode == DISPOSE_PREVIOUS);
        EXPECT_FALSE(frame.has_local_palette);
        EXPECT_GT(frame.delay_hundredths, 0);
        total_hundredths += frame.delay_hundredths;
    }
    EXPECT_EQ(total_hundredths, 11'500);

    // Only the first frame covers the whole screen, every pixel drawn.
    EXPECT_EQ(gif.frames[0].area, (vga::Rect{0, 0, aspect.width_px, aspect.height_px}));
    EXPECT_EQ(gif.frames[0].transparent, std::nullopt);
    // A hidden phase is the rectangle of the blinking words alone, what stays
    // in it transparent, and the player puts it back as the visible phase
    // comes, which draws one pixel.
    const test::GifReadFrame& hidden = gif.frames[1];
    EXPECT_LT(hidden.area.width_px * hidden.area.height_px, aspect.width_px * aspect.height_px / 10);
    EXPECT_TRUE(hidden.transparent.has_value());
    for (std::size_t k = 1; k < 433; ++k) {
        const test::GifReadFrame& frame = gif.frames[k];
        if (k % 2 == 1) {
            EXPECT_EQ(frame.area, hidden.area) << "frame " << k;
            EXPECT_EQ(frame.disposal_mode, DISPOSE_PREVIOUS) << "frame " << k;
        } else {
            EXPECT_EQ(frame.area, (vga::Rect{hidden.area.x, hidden.area.y, 1, 1})) << "frame " << k;
            EXPECT_EQ(frame.disposal_mode, DISPOSE_DO_NOT) << "frame " << k;
        }
    }
    // The whole show in fewer bytes than its first version took for a third
    // of it at square pixels (176,652 bytes with every blink phase stored
    // whole).
    EXPECT_LE(std::filesystem::file_size(show_->dir / "show.gif"), aspect.most_bytes);
}

TEST_P(ShowGif, TheNoticePageBlinksAtTheVgaRateForItsNinetyNineSeconds) {
    const GifAspect& aspect = GetParam();
    const test::GifRead& gif = *gif_;
    ASSERT_GE(gif.frames.size(), 434u);
    const RgbImage notice = image_tool::read_png_file(show_->dir / "pause-01.png");
    test::GifScreen screen(gif);
    int shown_hundredths = 0;
    for (int k = 0; k < 434; ++k) {
        screen.draw(gif.frames[static_cast<std::size_t>(k)]);
        // The first frame is the notice page's picture, and so is every
        // visible phase after it: the second one checked.
        if (k == 0 || k == 2) {
            EXPECT_TRUE(shows_page(aspect, screen, notice)) << "frame " << k;
        }
        ASSERT_EQ(bonus_shown(aspect, screen), k % 2 == 0) << "frame " << k;
        shown_hundredths += gif.frames[static_cast<std::size_t>(k)].delay_hundredths;
        ASSERT_EQ(shown_hundredths, std::min(blink_turn_hundredths(k + 1), 9'900)) << "frame " << k;
    }
    EXPECT_EQ(shown_hundredths, 9'900);
}

TEST_P(ShowGif, EveryOtherPauseIsOneFrameOfItsLengthAndTheLastIsTheFinalScreen) {
    const GifAspect& aspect = GetParam();
    const test::GifRead& gif = *gif_;
    ASSERT_EQ(gif.frames.size(), 434 + test::show_durations.size() - 1);
    test::GifScreen screen(gif);
    for (std::size_t k = 0; k < 434; ++k) screen.draw(gif.frames[k]);
    for (std::size_t pause = 2; pause <= test::show_durations.size(); ++pause) {
        const test::GifReadFrame& frame = gif.frames[434 + pause - 2];
        screen.draw(frame);
        EXPECT_TRUE(shows_page(aspect, screen, image_tool::read_png_file(show_->dir / pause_file(pause)))) << pause;
        EXPECT_EQ(frame.delay_hundredths, hundredths_of(test::show_durations[pause - 1])) << pause;
    }
    EXPECT_TRUE(shows_page(aspect, screen, image_tool::read_png_file(show_->dir / "final.png")));
}

// The pictures stay the screens' own pixels whatever the GIF's aspect.
TEST_P(ShowGif, ThePicturesAreTheScreensOwnPixels) {
    for (const auto& [name, width_px, height_px] :
         {std::tuple{"pause-01.png", 720, 400}, std::tuple{"pause-02.png", 640, 480}, std::tuple{"final.png", 640, 350}}) {
        const RgbImage picture = image_tool::read_png_file(show_->dir / name);
        EXPECT_EQ(picture.width_px, width_px) << name;
        EXPECT_EQ(picture.height_px, height_px) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Aspects, ShowGif,
                         testing::Values(GifAspect{"four_by_three", true, 720, 540, 110'000},
                                         GifAspect{"square_pixels", false, 720, 480, 90'000}),
                         [](const testing::TestParamInfo<GifAspect>& info) { return info.param.name; });

}  // namespace
}  // namespace torveld
