// Where the picture lands in the window, and how big the window starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/scaling/picture_geometry.h"

namespace torveld::scaling {

using platform::Frame;
namespace {

constexpr Size text{720, 400};
constexpr Size mode12{640, 480};
constexpr Size mode9{640, 350};

TEST(PictureGeometry, NativeSizeOfEachMode) {
    Frame frame;
    EXPECT_EQ(native_size(frame), text);
    frame.mode = 12;
    frame.width_px = 640;
    frame.height_px = 480;
    EXPECT_EQ(native_size(frame), mode12);
}

struct PlaceCase {
    std::string name;
    Size output;
    Size picture;
    bool keep_aspect;
    Rect expected;
};

TEST(PictureGeometry, PictureIsScaledSharplyAndCentred) {
    const std::vector<PlaceCase> cases{
        // Square pixels: whole multiples of the picture, borders around it.
        {"text at its own size", {720, 400}, text, false, {0, 0, 720, 400}},
        {"text doubled", {1440, 800}, text, false, {0, 0, 1440, 800}},
        {"text in a larger window", {1000, 900}, text, false, {140, 250, 720, 400}},
        {"text, wide window, height decides", {2000, 800}, text, false, {280, 0, 1440, 800}},
        {"mode 12 in a window too small: shrunk, shape kept", {320, 400}, mode12, false, {0, 80, 320, 240}},
        {"mode 9 in full HD", {1920, 1080}, mode9, false, {0, 15, 1920, 1050}},
        // 4:3 with a whole number of window rows per picture row.
        {"mode 12 at its own size", {640, 480}, mode12, true, {0, 0, 640, 480}},
        {"mode 12 doubled", {1280, 960}, mode12, true, {0, 0, 1280, 960}},
        {"text, two rows per row", {1067, 800}, text, true, {0, 0, 1067, 800}},
        {"text in full HD", {1920, 1080}, text, true, {426, 140, 1067, 800}},
        {"mode 9 in full HD", {1920, 1080}, mode9, true, {260, 15, 1400, 1050}},
        {"mode 12 in full HD", {1920, 1080}, mode12, true, {320, 60, 1280, 960}},
        {"mode 12 in a wide window, width is no limit", {3000, 960}, mode12, true, {860, 0, 1280, 960}},
        // A whole number of rows that would drop columns gives way to a
        // fractional scale that fills the window's 4:3 area.
        {"text at its 4:3 size", {720, 540}, text, true, {0, 0, 720, 540}},
        {"mode 9 at its 4:3 size", {640, 480}, mode9, true, {0, 0, 640, 480}},
        {"text, narrow window", {600, 800}, text, true, {0, 175, 600, 450}},
        {"mode 12 in a tiny window", {200, 100}, mode12, true, {33, 0, 133, 100}},
        // Nothing to show into.
        {"minimised", {0, 0}, text, true, {0, 0, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(picture_rect(c.output, c.picture, c.keep_aspect), c.expected) << c.name;
    }
}

TEST(PictureGeometry, LargestPictureTakesAllTheRoomInItsShape) {
    struct Case {
        const char* name;
        Size room;
        Size picture;
        bool keep_aspect;
        Size expected;
    };
    const Case cases[] = {
        {"a phone upright: the width decides", {1080, 2000}, text, true, {1080, 810}},
        {"a phone on its side: the height decides", {1600, 900}, mode12, true, {1200, 900}},
        {"no whole number of rows: still all of it", {1920, 1080}, text, true, {1440, 1080}},
        {"exactly 4:3", {1024, 768}, mode9, true, {1024, 768}},
        {"square pixels keep the picture's own shape", {1000, 1000}, text, false, {1000, 556}},
        {"a sliver of room", {1, 1}, mode12, true, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(largest_picture(c.room, c.picture, c.keep_aspect), c.expected) << c.name;
}

TEST(PictureGeometry, WindowSizeForAScale) {
    EXPECT_EQ(window_size(text, false, 1), (Size{720, 400}));
    EXPECT_EQ(window_size(text, false, 3), (Size{2160, 1200}));
    EXPECT_EQ(window_size(mode12, true, 2), (Size{1280, 960}));
    EXPECT_EQ(window_size(text, true, 2), (Size{1067, 800}));
    EXPECT_EQ(window_size(mode9, true, 2), (Size{933, 700}));
    // At scale 1 a 4:3 text or mode 9 picture would lose columns; the window
    // is as wide as the picture instead.
    EXPECT_EQ(window_size(text, true, 1), (Size{720, 540}));
    EXPECT_EQ(window_size(mode9, true, 1), (Size{640, 480}));
    // Each window shows its picture whole.
    for (const Size picture : {text, mode12, mode9}) {
        for (const bool keep_aspect : {false, true}) {
            for (int scale = 1; scale <= max_scale; ++scale) {
                const Size window = window_size(picture, keep_aspect, scale);
                const Rect place = picture_rect(window, picture, keep_aspect);
                EXPECT_EQ(place, (Rect{0, 0, window.width_px, window.height_px}))
                    << picture.width_px << "x" << picture.height_px << " scale " << scale;
            }
        }
    }
}

TEST(PictureGeometry, FittingScaleLeavesTheWindowOnTheDesktop) {
    EXPECT_EQ(fitting_scale(mode12, true, {1920, 1016}), 2);
    EXPECT_EQ(fitting_scale(mode12, true, {3840, 2096}), 4);
    EXPECT_EQ(fitting_scale(text, false, {3840, 2096}), 5);
    EXPECT_EQ(fitting_scale(mode12, true, {1280, 960}), 2);
    EXPECT_EQ(fitting_scale(mode12, true, {1279, 960}), 1);
    // Nothing fits: the smallest window all the same.
    EXPECT_EQ(fitting_scale(mode12, true, {320, 200}), 1);
    // Never beyond the largest scale.
    EXPECT_EQ(fitting_scale(mode12, true, {100000, 100000}), max_scale);
}

struct FitCase {
    std::string name;
    Size picture;
    bool keep_aspect;
    int scale;
    Size room;
    Size expected;
};

TEST(PictureGeometry, FittedWindowAlwaysFitsTheRoom) {
    const std::vector<FitCase> cases{
        {"room to spare: the scale asked for", text, true, 2, {1600, 1136}, {1067, 800}},
        {"a smaller whole scale where the one asked for does not fit", mode12, true, 3, {1600, 1136}, {1280, 960}},
        {"scale 1 where it fits", mode12, true, 1, {640, 480}, {640, 480}},
        // Even scale 1 does not fit: smaller than the picture, 4:3 kept.
        {"text on a 640 x 480 desktop", text, true, 1, {640, 480}, {640, 480}},
        {"text on 640 x 480 less a title bar", text, true, 1, {640, 416}, {555, 416}},
        {"text on a 320 x 200 desktop", text, true, 1, {320, 200}, {267, 200}},
        {"mode 12 on a 320 x 200 desktop", mode12, true, 4, {320, 200}, {267, 200}},
        {"mode 9 on a narrow desktop", mode9, true, 1, {400, 600}, {400, 300}},
        {"square pixels keep the mode's shape", text, false, 1, {360, 600}, {360, 200}},
        {"no room at all", text, true, 1, {0, 0}, {1, 1}},
    };
    for (const FitCase& c : cases) {
        const Size size = fitted_window_size(c.picture, c.keep_aspect, c.scale, c.room);
        EXPECT_EQ(size, c.expected) << c.name;
    }
}

TEST(PictureGeometry, WindowIsKeptOnTheDesktop) {
    const Rect desktop{0, 0, 640, 480};
    EXPECT_EQ(kept_within({-40, -30, 600, 400}, desktop), (Rect{0, 0, 600, 400}));
    EXPECT_EQ(kept_within({100, 200, 600, 400}, desktop), (Rect{40, 80, 600, 400}));
    EXPECT_EQ(kept_within({10, 20, 600, 400}, desktop), (Rect{10, 20, 600, 400}));
    // A desktop that does not start at 0, 0 (a panel on top, a second monitor).
    EXPECT_EQ(kept_within({0, 0, 200, 100}, {1920, 32, 1280, 992}), (Rect{1920, 32, 200, 100}));
    // Larger than the desktop: its top left corner on it.
    EXPECT_EQ(kept_within({-5, 300, 800, 600}, desktop), (Rect{0, 0, 800, 600}));
}

}  // namespace
}  // namespace torveld::scaling
