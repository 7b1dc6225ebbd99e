// The show recorded as show.gif, read back with giflib's decoder and composed
// frame by frame as a player shows it: every page held for its pause's length,
// the notice page blinking, the pictures equal to the recorded PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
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

// The first picture's characters at row 19, column 11: the blinking "BONUS!".
bool bonus_shown(const test::GifScreen& screen) {
    // The top-left of the text picture on the screen, then a pixel of the
    // 'B' glyph's vertical stroke in cell (19, 11).
    const int left = 0, top = 40;
    const int x = left + 10 * 9 + 1, y = top + 18 * 16 + 7;
    return screen.at(x, y) == platform::Rgb{255, 255, 255};
}

// The show is recorded once for the suite. A recording or a GIF that fails
// fails every test of the suite: the cause is kept and each test stops on it
// (an exception out of SetUpTestSuite would have GoogleTest skip them, and a
// skipped test passes the run).
class ShowGif : public testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            show_ = new test::RecordedShow;
            if (show_->status != 0) throw std::runtime_error("the show ended with " + std::to_string(show_->status));
            gif_ = new test::GifRead(test::read_gif(show_->dir / "show.gif"));
        } catch (const std::exception& e) {
            setup_error_ = new std::string(e.what());
        }
    }
    static void TearDownTestSuite() {
        delete gif_;
        delete show_;
        delete setup_error_;
        gif_ = nullptr;
        show_ = nullptr;
        setup_error_ = nullptr;
    }
    void SetUp() override {
        if (setup_error_ != nullptr) FAIL() << "the recorded show could not be read: " << *setup_error_;
    }
    static test::RecordedShow* show_;
    static test::GifRead* gif_;
    static std::string* setup_error_;
};

test::RecordedShow* ShowGif::show_ = nullptr;
test::GifRead* ShowGif::gif_ = nullptr;
std::string* ShowGif::setup_error_ = nullptr;

TEST_F(ShowGif, IsOneLoopingAnimationInTheSixteenColoursOfChangedRectangles) {
    const test::GifRead& gif = *gif_;
    EXPECT_EQ(gif.width_px, 720);
    EXPECT_EQ(gif.height_px, 480);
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
    EXPECT_EQ(gif.frames[0].area, (vga::Rect{0, 0, 720, 480}));
    EXPECT_EQ(gif.frames[0].transparent, std::nullopt);
    // A hidden phase is the rectangle of the blinking words alone, what stays
    // in it transparent, and the player puts it back as the visible phase
    // comes, which draws one pixel.
    const test::GifReadFrame& hidden = gif.frames[1];
    EXPECT_LT(hidden.area.width_px * hidden.area.height_px, 720 * 400 / 10);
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
    // of it (176,652 bytes with every blink phase stored whole).
    EXPECT_LT(std::filesystem::file_size(show_->dir / "show.gif"), 90'000u);
}

TEST_F(ShowGif, TheNoticePageBlinksAtTheVgaRateForItsNinetyNineSeconds) {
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
            EXPECT_TRUE(test::shows(screen, notice)) << "frame " << k;
        }
        ASSERT_EQ(bonus_shown(screen), k % 2 == 0) << "frame " << k;
        shown_hundredths += gif.frames[static_cast<std::size_t>(k)].delay_hundredths;
        ASSERT_EQ(shown_hundredths, std::min(blink_turn_hundredths(k + 1), 9'900)) << "frame " << k;
    }
    EXPECT_EQ(shown_hundredths, 9'900);
}

TEST_F(ShowGif, EveryOtherPauseIsOneFrameOfItsLengthAndTheLastIsTheFinalScreen) {
    const test::GifRead& gif = *gif_;
    ASSERT_EQ(gif.frames.size(), 434 + test::show_durations.size() - 1);
    test::GifScreen screen(gif);
    for (std::size_t k = 0; k < 434; ++k) screen.draw(gif.frames[k]);
    for (std::size_t pause = 2; pause <= test::show_durations.size(); ++pause) {
        const test::GifReadFrame& frame = gif.frames[434 + pause - 2];
        screen.draw(frame);
        EXPECT_TRUE(test::shows(screen, image_tool::read_png_file(show_->dir / pause_file(pause)))) << pause;
        EXPECT_EQ(frame.delay_hundredths, hundredths_of(test::show_durations[pause - 1])) << pause;
    }
    EXPECT_TRUE(test::shows(screen, image_tool::read_png_file(show_->dir / "final.png")));
}

}  // namespace
}  // namespace torveld
