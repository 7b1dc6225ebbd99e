// The animation of the show on small pictures: what each frame stores and how
// long it lasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/codecs/gif.h"
#include "pc/vga/colours.h"
#include "recording/show_animation.h"

namespace torveld::recording {
namespace {

using codecs::GifAnimation;
using codecs::GifFrame;
using vga::IndexedImage;

const std::array<platform::Rgb, 16> standard = vga::default_palette(platform::text_mode);

// A picture of one colour number, with one pixel of another where asked.
IndexedImage picture(int width_px, int height_px, std::uint8_t colour, int dot_x = -1, int dot_y = -1,
                     std::uint8_t dot = 0) {
    IndexedImage image{width_px, height_px, std::vector<std::uint8_t>(static_cast<std::size_t>(width_px * height_px),
                                                                      colour),
                       standard};
    if (dot_x >= 0) image.pixels[static_cast<std::size_t>(dot_y * width_px + dot_x)] = dot;
    return image;
}

struct Stored {
    int left, top, width, height;
    int delay;
    friend bool operator==(const Stored&, const Stored&) = default;
};

std::vector<Stored> stored(const GifAnimation& gif) {
    std::vector<Stored> out;
    for (const GifFrame& f : gif.frames) {
        out.push_back({f.area.x, f.area.y, f.area.width_px, f.area.height_px, f.delay_hundredths});
    }
    return out;
}

TEST(ShowAnimation, StoresTheWholeScreenFirstAndThenOnlyWhatChanged) {
    ShowAnimation animation(8, 6, standard);
    animation.add(picture(4, 2, 1), 100);                // centred: columns 2-5, rows 2-3, black around
    animation.add(picture(4, 2, 1, 3, 1, 14), 50);       // one pixel changes, at (5, 3) on the screen
    animation.add(picture(8, 6, 2), 25);                 // a larger mode covers all
    animation.add(picture(8, 6, 2, 0, 0, 4), 10);
    animation.add(picture(8, 6, 2, 7, 5, 4), 10);        // back to green at (0, 0), red at (7, 5)
    const GifAnimation gif = animation.animation();
    EXPECT_EQ(stored(gif), (std::vector<Stored>{{0, 0, 8, 6, 100},
                                                {5, 3, 1, 1, 50},
                                                {0, 0, 8, 6, 25},
                                                {0, 0, 1, 1, 10},
                                                {0, 0, 8, 6, 10}}));
    // The first frame holds the picture in the middle of black.
    const std::vector<std::uint8_t> first{0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 1, 1, 1, 1, 0, 0,  //
                                          0, 0, 1, 1, 1, 1, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(gif.frames[0].pixels, first);
    EXPECT_EQ(gif.frames[1].pixels, std::vector<std::uint8_t>{14});
    EXPECT_EQ(gif.palette, standard);
    EXPECT_TRUE(gif.loops);
}

TEST(ShowAnimation, MergesWhatHasNoDurationOrDoesNotChange) {
    struct Case {
        const char* what;
        std::vector<std::pair<IndexedImage, std::int64_t>> added;
        std::vector<int> delays;
    };
    const std::vector<Case> cases{
        {"the same picture again lengthens the frame", {{picture(8, 6, 1), 100}, {picture(8, 6, 1), 50}}, {150}},
        {"a picture of no duration is left out",
         {{picture(8, 6, 1), 100}, {picture(8, 6, 2), 0}, {picture(8, 6, 3), 20}},
         {100, 20}},
        {"and so is a first picture of no duration", {{picture(8, 6, 2), 0}, {picture(8, 6, 1), 30}}, {30}},
        {"a left-out picture is no change to return from",
         {{picture(8, 6, 1), 100}, {picture(8, 6, 2), 0}, {picture(8, 6, 1), 20}},
         {120}},
        {"the same picture of no duration adds nothing", {{picture(8, 6, 1), 100}, {picture(8, 6, 1), 0}}, {100}},
    };
    for (const Case& c : cases) {
        ShowAnimation animation(8, 6, standard);
        for (const auto& [image, duration] : c.added) animation.add(image, duration);
        std::vector<int> delays;
        for (const GifFrame& f : animation.animation().frames) delays.push_back(f.delay_hundredths);
        EXPECT_EQ(delays, c.delays) << c.what;
    }
}

TEST(ShowAnimation, TheLastPictureIsHeldUnlessItIsAlreadyShown) {
    ShowAnimation same(8, 6, standard);
    same.add(picture(8, 6, 1), 100);
    same.finish(picture(8, 6, 1), 100);
    EXPECT_EQ(stored(same.animation()), (std::vector<Stored>{{0, 0, 8, 6, 100}}));

    ShowAnimation other(8, 6, standard);
    other.add(picture(8, 6, 1), 100);
    other.finish(picture(8, 6, 1, 2, 3, 4), 100);
    EXPECT_EQ(stored(other.animation()), (std::vector<Stored>{{0, 0, 8, 6, 100}, {2, 3, 1, 1, 100}}));

    // With nothing shown before, the last picture is the only frame.
    ShowAnimation alone(8, 6, standard);
    alone.finish(picture(8, 6, 1), 0);
    EXPECT_EQ(stored(alone.animation()), (std::vector<Stored>{{0, 0, 8, 6, 1}}));
}

TEST(ShowAnimation, AFrameLongerThanTheGifAllowsGoesOnInFramesThatChangeNothing) {
    ShowAnimation animation(8, 6, standard);
    animation.add(picture(8, 6, 1), 10);
    animation.add(picture(8, 6, 1, 6, 4, 9), 2 * 65'535 + 100);
    const GifAnimation gif = animation.animation();
    EXPECT_EQ(stored(gif), (std::vector<Stored>{{0, 0, 8, 6, 10},
                                                {6, 4, 1, 1, 65'535},
                                                {6, 4, 1, 1, 65'535},
                                                {6, 4, 1, 1, 100}}));
    for (std::size_t i = 1; i < gif.frames.size(); ++i) EXPECT_EQ(gif.frames[i].pixels, std::vector<std::uint8_t>{9});
}

TEST(ShowAnimation, BlinksInPhasesOfSixteenSeventiethsOfASecond) {
    ShowAnimation animation(8, 6, standard);
    const IndexedImage visible = picture(8, 6, 1, 4, 2, 15);
    const IndexedImage hidden = picture(8, 6, 1);
    animation.add_blinking(visible, hidden, 100);
    // Turns at 229, 458, 686 and 915 ms, to the hundredth, the last phase cut
    // short where the pause ends.
    const std::vector<Stored> expected{
        {0, 0, 8, 6, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 8}};
    EXPECT_EQ(stored(animation.animation()), expected);
    const GifAnimation gif = animation.animation();
    EXPECT_EQ(gif.frames[1].pixels, std::vector<std::uint8_t>{1});
    EXPECT_EQ(gif.frames[2].pixels, std::vector<std::uint8_t>{15});
}

TEST(ShowAnimation, MapsColoursByWhatTheyShowAndRefusesOthers) {
    ShowAnimation animation(8, 6, standard);
    IndexedImage swapped = picture(8, 6, 0);
    std::swap(swapped.palette[0], swapped.palette[4]);  // number 0 shows red
    animation.add(swapped, 10);
    EXPECT_EQ(animation.animation().frames[0].pixels.front(), 4);

    IndexedImage strange = picture(8, 6, 3);
    strange.palette[3] = {1, 2, 3};
    EXPECT_THROW(animation.add(strange, 10), std::runtime_error);
    EXPECT_THROW(animation.add(picture(9, 6, 1), 10), std::runtime_error);
    EXPECT_THROW(animation.add(picture(8, 6, 16), 10), std::runtime_error);
    IndexedImage short_of_pixels = picture(8, 6, 1);
    short_of_pixels.pixels.pop_back();
    EXPECT_THROW(animation.add(short_of_pixels, 10), std::runtime_error);
    EXPECT_THROW(animation.add(IndexedImage{}, 10), std::runtime_error);
    EXPECT_EQ(animation.animation().frames.size(), 1u);  // the refused pictures left nothing
}

}  // namespace
}  // namespace torveld::recording
