// The animation of the show on small pictures: what each frame stores, how
// long it lasts and what it leaves on the screen, read back from the GIF it
// encodes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gif_reader.h"
#include "codecs/gif.h"
#include "pc/vga/colours.h"
#include "recording/gif_animation.h"
#include "recording/show_animation.h"

namespace torveld::recording {
namespace {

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

// A picture as the recorder hands it to the animation.
SharedPicture shared(const IndexedImage& image) { return std::make_shared<const PackedPicture>(image); }

// A picture of colour numbers that do not repeat in any pattern
// (xorshift32), which compresses badly.
IndexedImage noise(int width_px, int height_px, std::uint32_t seed) {
    IndexedImage image = picture(width_px, height_px, 0);
    for (std::uint8_t& p : image.pixels) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        p = static_cast<std::uint8_t>(seed % 16);
    }
    return image;
}

struct Stored {
    int left, top, width, height;
    int delay;
    friend bool operator==(const Stored&, const Stored&) = default;
};

// One frame as a player meets it: where it lies, how long it stays, and the
// screen it leaves while it is shown, in colour numbers.
struct Played {
    Stored stored;
    std::optional<std::uint8_t> transparent;
    bool restored;  // put back as it was before it when the next frame comes
    std::vector<std::uint8_t> screen;
};

std::vector<Played> play(const std::vector<std::uint8_t>& bytes) {
    const test::GifRead gif = test::read_gif(bytes);
    EXPECT_EQ(gif.palette, std::vector<platform::Rgb>(standard.begin(), standard.end()));
    EXPECT_EQ(gif.loop_count, 0);
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(gif.width_px * gif.height_px), 0);
    std::vector<std::uint8_t> before_restored;  // the whole screen before a frame to be restored
    std::vector<Played> played;
    for (const test::GifReadFrame& f : gif.frames) {
        if (!before_restored.empty()) screen = std::exchange(before_restored, {});
        if (f.disposal_mode == DISPOSE_PREVIOUS) {
            before_restored = screen;
        } else {
            EXPECT_EQ(f.disposal_mode, DISPOSE_DO_NOT);
        }
        for (int y = 0; y < f.area.height_px; ++y) {
            for (int x = 0; x < f.area.width_px; ++x) {
                const std::uint8_t number = f.pixels[static_cast<std::size_t>(y * f.area.width_px + x)];
                if (number != f.transparent) {
                    screen[static_cast<std::size_t>((f.area.y + y) * gif.width_px + f.area.x + x)] = number;
                }
            }
        }
        played.push_back({{f.area.x, f.area.y, f.area.width_px, f.area.height_px, f.delay_hundredths},
                          f.transparent,
                          f.disposal_mode == DISPOSE_PREVIOUS,
                          screen});
    }
    return played;
}

// The animation ended on the picture it shows last, which adds no frame.
std::vector<Played> ended(ShowAnimation& animation, const IndexedImage& last) {
    return play(animation.finish(shared(last), 100));
}

std::vector<Stored> stored(const std::vector<Played>& played) {
    std::vector<Stored> out;
    for (const Played& p : played) out.push_back(p.stored);
    return out;
}

std::vector<int> delays(const std::vector<Played>& played) {
    std::vector<int> out;
    for (const Played& p : played) out.push_back(p.stored.delay);
    return out;
}

// The picture in the middle of an 8 x 6 screen, on black.
std::vector<std::uint8_t> on_screen(const IndexedImage& image) {
    std::vector<std::uint8_t> screen(8 * 6, 0);
    const int left = (8 - image.width_px) / 2, top = (6 - image.height_px) / 2;
    for (int y = 0; y < image.height_px; ++y) {
        for (int x = 0; x < image.width_px; ++x) {
            screen[static_cast<std::size_t>((top + y) * 8 + left + x)] =
                image.pixels[static_cast<std::size_t>(y * image.width_px + x)];
        }
    }
    return screen;
}

TEST(ShowAnimation, StoresTheWholeScreenFirstAndThenOnlyWhatChanged) {
    ShowAnimation animation(8, 6, standard, make_gif_animation);
    const std::vector<std::pair<IndexedImage, int>> shown{
        {picture(4, 2, 1), 100},             // centred: columns 2-5, rows 2-3, black around
        {picture(4, 2, 1, 3, 1, 14), 50},    // one pixel changes, at (5, 3) on the screen
        {picture(8, 6, 2), 25},              // a larger mode covers all
        {picture(8, 6, 2, 0, 0, 4), 10},
        {picture(8, 6, 2, 7, 5, 4), 10},     // back to green at (0, 0), red at (7, 5)
    };
    for (const auto& [image, duration] : shown) animation.add(shared(image), duration);
    const std::vector<Played> played = ended(animation, shown.back().first);
    EXPECT_EQ(stored(played), (std::vector<Stored>{{0, 0, 8, 6, 100},
                                                   {5, 3, 1, 1, 50},
                                                   {0, 0, 8, 6, 25},
                                                   {0, 0, 1, 1, 10},
                                                   {0, 0, 8, 6, 10}}));
    ASSERT_EQ(played.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(played[i].screen, on_screen(shown[i].first)) << i;
    // The first frame draws every pixel: the picture in the middle of black.
    EXPECT_EQ(played[0].transparent, std::nullopt);
}

TEST(ShowAnimation, LeavesWhatStaysTransparentWhereThatTakesFewerBytes) {
    // 64 x 48 pixels of noise, then the same with its two far corners
    // changed: the rectangle is the whole screen, and nearly all of it stays.
    const IndexedImage before = noise(64, 48, 2463534242u);
    IndexedImage after = before;
    after.pixels.front() = static_cast<std::uint8_t>((after.pixels.front() + 1) % 16);
    after.pixels.back() = static_cast<std::uint8_t>((after.pixels.back() + 1) % 16);
    // Every colour number changes into one another in the top row.
    IndexedImage every_colour = picture(64, 48, 3);
    IndexedImage every_colour_after = every_colour;
    for (std::uint8_t x = 0; x < 16; ++x) {
        every_colour.pixels[x] = x;
        every_colour_after.pixels[x] = static_cast<std::uint8_t>((x + 1) % 16);
    }
    struct Case {
        const char* what;
        IndexedImage first, second;
        bool transparent;
    };
    const std::vector<Case> cases{
        {"little changes in a large rectangle", before, after, true},
        {"everything changes", before, picture(64, 48, 5), false},
        {"no colour number is free to stand for what stays", every_colour, every_colour_after, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowAnimation animation(64, 48, standard, make_gif_animation);
        animation.add(shared(c.first), 100);
        animation.add(shared(c.second), 100);
        const std::vector<std::uint8_t> bytes = animation.finish(shared(c.second), 100);
        const std::vector<Played> played = play(bytes);
        ASSERT_EQ(played.size(), 2u);
        EXPECT_EQ(played[1].screen, c.second.pixels);
        EXPECT_EQ(played[1].transparent.has_value(), c.transparent);
    }
    // What little changes takes a few dozen bytes, not the noise's 1,500.
    ShowAnimation animation(64, 48, standard, make_gif_animation);
    animation.add(shared(before), 100);
    const std::size_t first_bytes = animation.finish(shared(before), 100).size();
    ShowAnimation both(64, 48, standard, make_gif_animation);
    both.add(shared(before), 100);
    both.add(shared(after), 100);
    EXPECT_LT(both.finish(shared(after), 100).size(), first_bytes + 100);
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
        ShowAnimation animation(8, 6, standard, make_gif_animation);
        const IndexedImage* shown_last = nullptr;
        for (const auto& [image, duration] : c.added) {
            animation.add(shared(image), duration);
            if (duration > 0) shown_last = &image;
        }
        EXPECT_EQ(delays(ended(animation, *shown_last)), c.delays) << c.what;
    }
}

TEST(ShowAnimation, TheLastPictureIsHeldUnlessItIsAlreadyShown) {
    ShowAnimation same(8, 6, standard, make_gif_animation);
    same.add(shared(picture(8, 6, 1)), 100);
    EXPECT_EQ(stored(play(same.finish(shared(picture(8, 6, 1)), 100))), (std::vector<Stored>{{0, 0, 8, 6, 100}}));

    ShowAnimation other(8, 6, standard, make_gif_animation);
    other.add(shared(picture(8, 6, 1)), 100);
    const std::vector<Played> played = play(other.finish(shared(picture(8, 6, 1, 2, 3, 4)), 100));
    EXPECT_EQ(stored(played), (std::vector<Stored>{{0, 0, 8, 6, 100}, {2, 3, 1, 1, 100}}));
    EXPECT_EQ(played.back().screen, on_screen(picture(8, 6, 1, 2, 3, 4)));

    // With nothing shown before, the last picture is the only frame.
    ShowAnimation alone(8, 6, standard, make_gif_animation);
    EXPECT_EQ(stored(play(alone.finish(shared(picture(8, 6, 1)), 0))), (std::vector<Stored>{{0, 0, 8, 6, 1}}));

    // Nothing is added once the animation is finished.
    EXPECT_THROW(alone.add(shared(picture(8, 6, 2)), 10), std::runtime_error);
}

TEST(ShowAnimation, AFrameLongerThanTheGifAllowsGoesOnInFramesThatChangeNothing) {
    ShowAnimation animation(8, 6, standard, make_gif_animation);
    animation.add(shared(picture(8, 6, 1)), 10);
    const IndexedImage dotted = picture(8, 6, 1, 6, 4, 9);
    animation.add(shared(dotted), 2 * 65'535 + 100);
    const std::vector<Played> played = ended(animation, dotted);
    EXPECT_EQ(stored(played), (std::vector<Stored>{{0, 0, 8, 6, 10},
                                                   {6, 4, 1, 1, 65'535},
                                                   {6, 4, 1, 1, 65'535},
                                                   {6, 4, 1, 1, 100}}));
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i].screen, on_screen(dotted)) << i;
}

TEST(ShowAnimation, BlinksInPhasesOfSixteenSeventiethsOfASecond) {
    ShowAnimation animation(8, 6, standard, make_gif_animation);
    const IndexedImage visible = picture(8, 6, 1, 4, 2, 15);
    const IndexedImage hidden = picture(8, 6, 1);
    animation.add_blinking(shared(visible), shared(hidden), 100);
    // Turns at 229, 458, 686 and 915 ms, to the hundredth, the last phase cut
    // short where the pause ends.
    const std::vector<Played> played = ended(animation, visible);
    const std::vector<Stored> expected{
        {0, 0, 8, 6, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 23}, {4, 2, 1, 1, 8}};
    EXPECT_EQ(stored(played), expected);
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].screen, on_screen(i % 2 == 0 ? visible : hidden)) << i;
        // Each hidden phase is put back by the player; the visible phase
        // that follows draws one pixel as it then is.
        EXPECT_EQ(played[i].restored, i % 2 == 1 && i + 1 < played.size()) << i;
    }
}

TEST(ShowAnimation, MapsColoursByWhatTheyShowAndRefusesOthers) {
    ShowAnimation animation(8, 6, standard, make_gif_animation);
    IndexedImage swapped = picture(8, 6, 0);
    std::swap(swapped.palette[0], swapped.palette[4]);  // number 0 shows red
    animation.add(shared(swapped), 10);

    IndexedImage strange = picture(8, 6, 3);
    strange.palette[3] = {1, 2, 3};
    EXPECT_THROW(animation.add(shared(strange), 10), std::runtime_error);
    EXPECT_THROW(animation.add(shared(picture(9, 6, 1)), 10), std::runtime_error);
    EXPECT_THROW(animation.add(shared(picture(8, 6, 16)), 10), std::runtime_error);
    IndexedImage short_of_pixels = picture(8, 6, 1);
    short_of_pixels.pixels.pop_back();
    EXPECT_THROW(animation.add(shared(short_of_pixels), 10), std::runtime_error);
    EXPECT_THROW(animation.add(shared(IndexedImage{}), 10), std::runtime_error);
    // The refused pictures left nothing: one frame, all red.
    const std::vector<Played> played = ended(animation, picture(8, 6, 4));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].screen, std::vector<std::uint8_t>(8 * 6, 4));
}

}  // namespace
}  // namespace torveld::recording
