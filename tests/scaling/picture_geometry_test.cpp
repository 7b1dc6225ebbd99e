// Where the picture lands on a display, and how big the window is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scaling/picture_geometry.h"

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

TEST(PictureGeometry, OneWindowForTheWholeShowAtAScale) {
    EXPECT_EQ(show_window_size(true, 1), (Size{720, 540}));
    EXPECT_EQ(show_window_size(true, 2), (Size{1440, 1080}));
    EXPECT_EQ(show_window_size(false, 1), (Size{720, 480}));
    EXPECT_EQ(show_window_size(false, 3), (Size{2160, 1440}));
    EXPECT_EQ(show_window_size(true, 99), show_window_size(true, max_scale));
    // At scale N every page has at least N window pixels per pixel both ways,
    // and with square pixels exactly N, the window's whole area used by the
    // widest and by the tallest mode.
    for (const bool keep_aspect : {false, true}) {
        for (int scale = 1; scale <= max_scale; ++scale) {
            const Size window = show_window_size(keep_aspect, scale);
            int widest = 0;
            int tallest = 0;
            for (const Size picture : mode_pictures) {
                const Rect place = page_rect(window, picture, keep_aspect);
                const std::string what = std::to_string(picture.width_px) + "x" +
                                         std::to_string(picture.height_px) + " at scale " + std::to_string(scale);
                EXPECT_GE(place.width_px, picture.width_px * scale) << what;
                EXPECT_GE(place.height_px, picture.height_px * scale) << what;
                if (!keep_aspect) {
                    EXPECT_EQ(place.width_px, picture.width_px * scale) << what;
                }
                widest = std::max(widest, place.width_px);
                tallest = std::max(tallest, place.height_px);
            }
            EXPECT_EQ((Size{widest, tallest}), window) << "scale " << scale;
        }
    }
}

struct ShowFitCase {
    std::string name;
    bool keep_aspect;
    int scale;
    Size room;
    Size expected;
};

TEST(PictureGeometry, TheShowsWindowFitsTheRoom) {
    const std::vector<ShowFitCase> cases{
        {"the scale asked for, with room to spare", true, 2, {1600, 1136}, {1440, 1080}},
        {"a scale too large: the largest 4:3 that fits", true, 3, {1600, 1136}, {1515, 1136}},
        {"no scale: the largest 4:3 on a 1280 x 1024 desktop less the title", true, 0, {1280, 960}, {1280, 960}},
        {"no scale, with a real frame", true, 0, {1278, 998}, {1278, 959}},
        {"no scale, full HD less a panel", true, 0, {1920, 1016}, {1355, 1016}},
        {"no scale, at most the largest scale", true, 0, {100000, 100000}, {5760, 4320}},
        {"640 x 480 less a title bar", true, 0, {640, 416}, {555, 416}},
        {"320 x 200", true, 1, {320, 200}, {267, 200}},
        {"square pixels: the largest whole scale", false, 0, {1600, 1136}, {1440, 960}},
        {"square pixels: a scale too large gives the largest that fits", false, 3, {1600, 1136}, {1440, 960}},
        {"square pixels: the scale asked for", false, 1, {1600, 1136}, {720, 480}},
        {"square pixels below scale 1: the shape of every mode", false, 0, {700, 500}, {700, 467}},
        {"no room at all", true, 0, {0, 0}, {1, 1}},
    };
    for (const ShowFitCase& c : cases) {
        EXPECT_EQ(fitted_show_window(c.keep_aspect, c.scale, c.room), c.expected) << c.name;
    }
    for (const bool keep_aspect : {false, true}) {
        for (int width = 100; width <= 4000; width += 300) {
            for (int height = 100; height <= 3000; height += 250) {
                const Size size = fitted_show_window(keep_aspect, 0, {width, height});
                EXPECT_TRUE(size.width_px <= width && size.height_px <= height) << width << "x" << height;
            }
        }
    }
}

struct PageCase {
    std::string name;
    Size output;
    Size picture;
    bool keep_aspect;
    Rect expected;
};

TEST(PictureGeometry, EveryPageFillsTheOneWindow) {
    const std::vector<PageCase> cases{
        {"4:3: text fills it", {1440, 1080}, text, true, {0, 0, 1440, 1080}},
        {"4:3: mode 12 fills it", {1440, 1080}, mode12, true, {0, 0, 1440, 1080}},
        {"4:3: mode 9 fills it", {1440, 1080}, mode9, true, {0, 0, 1440, 1080}},
        {"4:3: a window sized by hand, letterboxed", {1200, 1000}, text, true, {0, 50, 1200, 900}},
        {"4:3: full HD, pillarboxed", {1920, 1080}, mode9, true, {240, 0, 1440, 1080}},
        {"square: text in the window of every mode", {720, 480}, text, false, {0, 40, 720, 400}},
        {"square: mode 12 there", {720, 480}, mode12, false, {40, 0, 640, 480}},
        {"square: mode 9 there", {720, 480}, mode9, false, {40, 65, 640, 350}},
        {"square: text at scale 2", {1440, 960}, text, false, {0, 80, 1440, 800}},
        {"square: full HD, every page at scale 2", {1920, 1080}, text, false, {240, 140, 1440, 800}},
        {"square: full HD, mode 12 at scale 2", {1920, 1080}, mode12, false, {320, 60, 1280, 960}},
        {"square: a whole scale only", {1439, 1000}, mode12, false, {399, 260, 640, 480}},
        {"square: below scale 1, the same fraction for all", {300, 200}, text, false, {0, 16, 300, 167}},
        {"square: below scale 1, mode 12", {300, 200}, mode12, false, {16, 0, 267, 200}},
        {"minimised", {0, 0}, text, true, {0, 0, 0, 0}},
    };
    for (const PageCase& c : cases) {
        EXPECT_EQ(page_rect(c.output, c.picture, c.keep_aspect), c.expected) << c.name;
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
