// The window's drawing into its surface, on SDL's dummy video driver (a
// surface in memory): whatever it redraws and whatever it leaves, the surface
// always equals a whole drawing of the frame shown, and a blink turn or a
// small change rewrites only the part that changes. What it hands the window
// system to put on the screen is followed too: the screen, as the window
// system keeps it from those rectangles, equals the whole drawing as well.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "scaling/coverage_scale.h"
#include "pc/vga/colours.h"
#include "pc/vga/rasterise.h"
#include "backends/window/window_canvas.h"

// The screen as the window system has it: only what the program hands it
// with SDL_UpdateWindowSurface (the whole surface) or
// SDL_UpdateWindowSurfaceRects (those rectangles) is copied to it from the
// window's surface. This test program's own definitions of the two, which the
// canvas calls in place of SDL's, keep it and then hand on to SDL's.
namespace put_on_screen {

constexpr std::uint32_t never_put = 0x00FEDCBAu;
int width_px = 0;
int height_px = 0;
std::vector<std::uint32_t> pixels;
std::vector<SDL_Rect> rects;  // handed since the last clear; a whole put as the surface's rectangle

void take(SDL_Window* window, const SDL_Rect* handed, int count) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) return;
    if (s->w != width_px || s->h != height_px) {
        width_px = s->w;
        height_px = s->h;
        pixels.assign(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px), never_put);
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect r = handed[i];
        rects.push_back(r);
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height_px); ++y) {
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width_px); ++x) {
                pixels[static_cast<std::size_t>(y * width_px + x)] = *reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4);
            }
        }
    }
}

template <class Function>
Function* sdls(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace put_on_screen

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    if (SDL_Surface* s = SDL_GetWindowSurface(window); s != nullptr) {
        const SDL_Rect whole{0, 0, s->w, s->h};
        put_on_screen::take(window, &whole, 1);
    }
    static auto* const sdl = put_on_screen::sdls<int(SDL_Window*)>("SDL_UpdateWindowSurface");
    return sdl(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    put_on_screen::take(window, rects, count);
    static auto* const sdl =
        put_on_screen::sdls<int(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    return sdl(window, rects, count);
}

namespace torveld::platform::window {
namespace {

using scaling::Rect;
using scaling::Size;

constexpr std::uint32_t poison = 0x00ABCDEFu;

std::array<Rgb, 16> standard_palette() {
    std::array<Rgb, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const vga::Level63 c = vga::standard_colours[i];
        palette[i] = {static_cast<std::uint8_t>(c.r * 255 / 63), static_cast<std::uint8_t>(c.g * 255 / 63),
                      static_cast<std::uint8_t>(c.b * 255 / 63)};
    }
    return palette;
}

// A text screen of letters in a few colours, with a blinking word.
Frame text_frame() {
    Frame frame;
    frame.palette = standard_palette();
    for (int i = 0; i < frame.columns * frame.rows; ++i) {
        frame.cells.push_back({static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(7 + i % 5),
                               static_cast<std::uint8_t>(1)});
    }
    for (int column = 11; column <= 16; ++column) frame.cells[18 * 80 + column - 1].foreground = 16 + 15;
    frame.generation = 1;
    return frame;
}

Frame map_frame() {
    Frame frame;
    frame.mode = 12;
    frame.width_px = 640;
    frame.height_px = 480;
    frame.palette = standard_palette();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) frame.pixels.push_back(static_cast<std::uint8_t>((x / 7 + y / 5) % 16));
    }
    frame.printed.assign(80 * 30, PrintedGlyph{});
    frame.columns = 80;
    frame.rows = 30;
    frame.generation = 9;
    return frame;
}

class WindowCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("canvas", 0, 0, 1000, 700, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_NE(SDL_GetWindowSurface(window_), nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Surface* surface() const { return SDL_GetWindowSurface(window_); }
    std::uint32_t& pixel(int x, int y) const {
        SDL_Surface* s = surface();
        return *reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4);
    }
    [[nodiscard]] Rect place_of(const Frame& frame, bool keep_aspect) const {
        return scaling::page_rect({surface()->w, surface()->h}, scaling::native_size(frame), keep_aspect);
    }

    // The surface as a whole drawing leaves it: black, with the page scaled
    // by coverage at its place.
    [[nodiscard]] std::vector<std::uint32_t> whole_drawing(const Frame& frame, bool blink_visible,
                                                           bool keep_aspect) const {
        SDL_Surface* s = surface();
        const Rect place = place_of(frame, keep_aspect);
        std::vector<std::uint32_t> page(static_cast<std::size_t>(place.width_px * place.height_px));
        scaling::scale_covering(vga::render_frame(frame, blink_visible), {place.width_px, place.height_px},
                                {0, 0, place.width_px, place.height_px}, page.data(),
                                static_cast<std::size_t>(place.width_px));
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h), 0);
        for (int y = 0; y < place.height_px; ++y) {
            std::copy_n(page.begin() + y * place.width_px, place.width_px,
                        whole.begin() + (place.y + y) * s->w + place.x);
        }
        return whole;
    }

    // Counts the pixels of the surface that differ from a whole drawing.
    int differing_from_whole(const Frame& frame, bool blink_visible, bool keep_aspect) const {
        const std::vector<std::uint32_t> whole = whole_drawing(frame, blink_visible, keep_aspect);
        SDL_Surface* s = surface();
        int differing = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                differing += (pixel(x, y) & 0xFFFFFFu) != (whole[static_cast<std::size_t>(y * s->w + x)] & 0xFFFFFFu);
            }
        }
        return differing;
    }

    // The same for the screen, as the rectangles handed put it there.
    int screen_differing_from_whole(const Frame& frame, bool blink_visible, bool keep_aspect) const {
        const std::vector<std::uint32_t> whole = whole_drawing(frame, blink_visible, keep_aspect);
        if (put_on_screen::pixels.size() != whole.size()) return static_cast<int>(whole.size());
        int differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            differing += (put_on_screen::pixels[i] & 0xFFFFFFu) != (whole[i] & 0xFFFFFFu);
        }
        return differing;
    }

    SDL_Window* window_ = nullptr;
    WindowCanvas canvas_;
};

TEST_F(WindowCanvasTest, AFirstDrawingIsWholeAndBlackAroundThePage) {
    for (const bool keep_aspect : {true, false}) {
        WindowCanvas canvas;
        pixel(0, 0) = poison;
        canvas.draw(window_, text_frame(), true, keep_aspect);
        EXPECT_EQ(differing_from_whole(text_frame(), true, keep_aspect), 0) << keep_aspect;
    }
}

TEST_F(WindowCanvasTest, ABlinkTurnRewritesOnlyTheBlinkingWord) {
    const Frame frame = text_frame();
    canvas_.draw(window_, frame, true, true);
    // A pixel far from the blinking word: left as it is by a turn.
    pixel(900, 50) = poison;
    for (const bool visible : {false, true, false}) {
        canvas_.draw(window_, frame, visible, true);
        EXPECT_EQ(pixel(900, 50), poison);
        EXPECT_EQ(differing_from_whole(frame, visible, true), 1) << "blink visible " << visible;
    }
}

TEST_F(WindowCanvasTest, ANewScreenRewritesOnlyWhereItDiffers) {
    Frame frame = text_frame();
    canvas_.draw(window_, frame, true, true);
    pixel(900, 50) = poison;
    frame.cells[24 * 80 + 3] = {'#', 14, 4};
    frame.generation = 2;
    canvas_.draw(window_, frame, true, true);
    EXPECT_EQ(pixel(900, 50), poison);
    EXPECT_EQ(differing_from_whole(frame, true, true), 1);
    // Then its blink turns go on from the new screen.
    canvas_.draw(window_, frame, false, true);
    EXPECT_EQ(differing_from_whole(frame, false, true), 1);
}

TEST_F(WindowCanvasTest, ANewModeANewSizeOrAForgottenSurfaceDrawWhole) {
    canvas_.draw(window_, text_frame(), true, false);
    pixel(900, 50) = poison;
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_EQ(differing_from_whole(map_frame(), true, false), 0);

    pixel(900, 50) = poison;
    canvas_.forget();
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_EQ(differing_from_whole(map_frame(), true, false), 0);

    SDL_SetWindowSize(window_, 1440, 1080);
    canvas_.forget();
    canvas_.draw(window_, map_frame(), true, true);
    ASSERT_EQ(surface()->w, 1440);
    EXPECT_EQ(differing_from_whole(map_frame(), true, true), 0);
}

// A size told after the surface was made for it leaves the drawing as it is;
// a surface SDL makes anew, even of the size drawn at, holds nothing drawn.
TEST_F(WindowCanvasTest, ASurfaceIsStillDrawnUntilSdlMakesItAnew) {
    EXPECT_FALSE(canvas_.still_drawn(window_)) << "nothing drawn yet";
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_TRUE(canvas_.still_drawn(window_));
    const int width = surface()->w;
    const int height = surface()->h;

    SDL_SetWindowSize(window_, width + 2, height);
    SDL_SetWindowSize(window_, width, height);
    EXPECT_FALSE(canvas_.still_drawn(window_)) << "a surface made anew at the size drawn at";
    canvas_.forget();
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_TRUE(canvas_.still_drawn(window_));
    EXPECT_EQ(differing_from_whole(map_frame(), true, false), 0);

    SDL_SetWindowSize(window_, 1440, 1080);
    EXPECT_FALSE(canvas_.still_drawn(window_)) << "a new size";

    canvas_.draw(window_, map_frame(), true, false);
    canvas_.draw_blank(window_);
    EXPECT_FALSE(canvas_.still_drawn(window_)) << "blank";
}

// A screen of the show, then a change to it: what is handed to the window
// system to put on the screen.
struct ChangeCase {
    const char* name;
    Frame (*before)();
    void (*change)(Frame& frame, bool& blink_visible);
    bool keep_aspect;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

void a_new_cell(Frame& frame, bool&) {
    frame.cells[24 * 80 + 78] = {'#', 14, 4};
    ++frame.generation;
}

// A stroke along the map's right edge, where its comments end.
void a_stroke_at_the_right_edge(Frame& frame, bool&) {
    for (int y = 200; y < 216; ++y) {
        for (int x = 600; x < 640; ++x) frame.pixels[static_cast<std::size_t>(y * 640 + x)] = 15;
    }
    ++frame.generation;
}

void a_blink_turn(Frame&, bool& blink_visible) { blink_visible = !blink_visible; }

class WhatReachesTheScreen : public WindowCanvasTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(WhatReachesTheScreen, IsTheChangeAtThePagesPlaceAndTheScreenEqualsAWholeDrawing) {
    const ChangeCase& c = GetParam();
    Frame frame = c.before();
    bool blink_visible = true;
    canvas_.draw(window_, frame, blink_visible, c.keep_aspect);
    ASSERT_EQ(screen_differing_from_whole(frame, blink_visible, c.keep_aspect), 0) << "the first drawing";
    const std::vector<std::uint32_t> was = whole_drawing(frame, blink_visible, c.keep_aspect);
    put_on_screen::rects.clear();

    c.change(frame, blink_visible);
    canvas_.draw(window_, frame, blink_visible, c.keep_aspect);
    EXPECT_EQ(screen_differing_from_whole(frame, blink_visible, c.keep_aspect), 0) << "pixels never put on the screen";

    // Each rectangle handed lies on the change, within a few pixels of
    // scaling, and on the page.
    const std::vector<std::uint32_t> now = whole_drawing(frame, blink_visible, c.keep_aspect);
    const int width = surface()->w;
    int left = width;
    int top = surface()->h;
    int right = -1;
    int bottom = -1;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == was[i]) continue;
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    ASSERT_GE(right, 0) << "the change changes nothing";
    constexpr int margin_px = 3;
    const Rect place = place_of(frame, c.keep_aspect);
    ASSERT_FALSE(put_on_screen::rects.empty());
    for (const SDL_Rect& r : put_on_screen::rects) {
        SCOPED_TRACE("put " + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.w) + " x " +
                     std::to_string(r.h) + "; changed " + std::to_string(left) + ", " + std::to_string(top) +
                     " to " + std::to_string(right) + ", " + std::to_string(bottom));
        EXPECT_GE(r.x, std::max(left - margin_px, place.x));
        EXPECT_GE(r.y, std::max(top - margin_px, place.y));
        EXPECT_LE(r.x + r.w, std::min(right + 1 + margin_px, place.x + place.width_px));
        EXPECT_LE(r.y + r.h, std::min(bottom + 1 + margin_px, place.y + place.height_px));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatReachesTheScreen,
    ::testing::ValuesIn(std::vector<ChangeCase>{
        {"a_new_cell_at_the_aspect", text_frame, a_new_cell, true},
        {"a_new_cell_in_square_pixels", text_frame, a_new_cell, false},
        {"the_maps_right_edge_at_the_aspect", map_frame, a_stroke_at_the_right_edge, true},
        {"the_maps_right_edge_in_square_pixels", map_frame, a_stroke_at_the_right_edge, false},
        {"a_blink_turn_at_the_aspect", text_frame, a_blink_turn, true},
        {"a_blink_turn_in_square_pixels", text_frame, a_blink_turn, false},
    }),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(WindowCanvasTest, ARepaintDrawsNothingAnew) {
    EXPECT_FALSE(canvas_.repaint(window_));  // nothing drawn yet
    canvas_.draw(window_, text_frame(), true, true);
    pixel(900, 50) = poison;
    EXPECT_TRUE(canvas_.repaint(window_));
    EXPECT_EQ(pixel(900, 50), poison);
}

// A store of the blink's patches as the X server keeps them: what it is
// given once, put on the screen (the window system's, above) at each turn,
// the surface untouched. `refuses` stands for one that cannot keep them.
class ServerLikeStore final : public PatchStore {
public:
    explicit ServerLikeStore(bool refuses, int* puts) : refuses_(refuses), puts_(puts) {}
    bool keep(const std::vector<Rect>& parts, const std::array<std::vector<std::uint32_t>, 2>& words) override {
        if (refuses_) return false;
        parts_ = parts;
        words_ = words;
        return true;
    }
    void put(bool blink_visible) override {
        ++*puts_;
        std::size_t at = 0;
        for (const Rect& part : parts_) {
            for (int y = 0; y < part.height_px; ++y) {
                for (int x = 0; x < part.width_px; ++x) {
                    put_on_screen::pixels[static_cast<std::size_t>((part.y + y) * put_on_screen::width_px + part.x + x)] =
                        words_[blink_visible ? 1 : 0][at++];
                }
            }
        }
    }
    void abandon() override {}

private:
    bool refuses_;
    int* puts_;
    std::vector<Rect> parts_;
    std::array<std::vector<std::uint32_t>, 2> words_;
};

// Blink turns put from a store, then what puts the surface on the screen
// again: the screen always equals a whole drawing of what is shown.
struct StoreCase {
    const char* name;
    bool refuses;
    void (*then)(WindowCanvas& canvas, SDL_Window* window, Frame& frame, bool& blink_visible);
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

void more_turns(WindowCanvas& canvas, SDL_Window* window, Frame& frame, bool& blink_visible) {
    for (int turn = 0; turn < 3; ++turn) {
        blink_visible = !blink_visible;
        canvas.draw(window, frame, blink_visible, true);
    }
}

void a_repaint(WindowCanvas& canvas, SDL_Window* window, Frame&, bool&) { ASSERT_TRUE(canvas.repaint(window)); }

// A new screen in which the blinking word's cells are blank, as its hidden
// phase shows them, and one other cell changes; then the window is uncovered.
// The word's cells are no change from the phase shown, and only the surface
// still holds the word itself there.
void the_word_turns_blank(WindowCanvas& canvas, SDL_Window* window, Frame& frame, bool& blink_visible) {
    for (int column = 11; column <= 16; ++column) frame.cells[18 * 80 + column - 1] = {' ', 15, 1};
    frame.cells[24 * 80 + 78] = {'#', 14, 4};
    ++frame.generation;
    canvas.draw(window, frame, blink_visible, true);
    ASSERT_TRUE(canvas.repaint(window));
}

class BlinkTurnsFromAStore : public WindowCanvasTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(BlinkTurnsFromAStore, LeaveTheScreenAWholeDrawingOfWhatIsShown) {
    const StoreCase& c = GetParam();
    int puts = 0;
    WindowCanvas canvas;
    canvas.use_store(std::make_unique<ServerLikeStore>(c.refuses, &puts));
    Frame frame = text_frame();
    bool blink_visible = true;
    canvas.draw(window_, frame, blink_visible, true);
    ASSERT_EQ(screen_differing_from_whole(frame, blink_visible, true), 0) << "the first drawing";
    blink_visible = false;
    canvas.draw(window_, frame, blink_visible, true);
    ASSERT_EQ(screen_differing_from_whole(frame, blink_visible, true), 0) << "the first turn";
    // The store's turns leave the surface in the phase it was drawn in.
    EXPECT_EQ(differing_from_whole(frame, !blink_visible, true) == 0, !c.refuses);
    EXPECT_EQ(puts, c.refuses ? 0 : 1);

    c.then(canvas, window_, frame, blink_visible);
    EXPECT_EQ(screen_differing_from_whole(frame, blink_visible, true), 0) << "after " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlinkTurnsFromAStore,
    ::testing::ValuesIn(std::vector<StoreCase>{
        {"more_turns", false, more_turns},
        {"a_repaint", false, a_repaint},
        {"the_word_turns_blank", false, the_word_turns_blank},
        {"more_turns_where_the_store_refuses", true, more_turns},
        {"a_repaint_where_the_store_refuses", true, a_repaint},
        {"the_word_turns_blank_where_the_store_refuses", true, the_word_turns_blank},
    }),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::window
