// A frame shown as one picture on a terminal that draws pixels: printed text
// is part of the picture, a frame already shown is not sent again, and a
// frame that changed sends only the parts that changed, which a terminal
// draws over the picture into the frame's own picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>
#include <string>

#include "base64_decode.h"
#include "codecs/png.h"
#include "pc/vga/colours.h"
#include "pc/vga/rasterise.h"
#include "picture_canvas.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/picture_screen.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld::platform::terminal {
namespace {

TEST(PictureScreen, PrintedTextIsPartOfThePictureNotCharacters) {
    // The failure report and its prompt on a graphics page: in the picture's
    // pixels, as in the window, and nowhere as text.
    test::RecordingFailure failure;
    Screen screen(failure);
    // Mode 12 at 640 x 480: exact pixels, sent as a PNG.
    screen.set_screen_mode(12);
    screen.locate(3, 1);
    screen.print_text("Hit any key to return to system", false);
    PictureScreen pictures(GraphicsChoice::kitty);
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
    // The "H" of row 3 in white: somewhere in its cell (rows 32 to 47) a
    // white pixel.
    int white = 0;
    for (int y = 32; y < 48; ++y) {
        for (int x = 0; x < 8; ++x) white += sent.pixels[static_cast<std::size_t>(y * 640 + x)] == Rgb{255, 255, 255};
    }
    EXPECT_GT(white, 10);
    // The same frame again: nothing to send.
    EXPECT_EQ(pictures.show(screen.state().contents, terminal, writer), std::string{});
}

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

// A mode 12 frame of small patches of colour, as busy as a map, with a
// diagonal line.
Frame busy_frame() {
    Frame f;
    f.mode = 12;
    f.rows = 30;
    f.width_px = 640;
    f.height_px = 480;
    f.pixels.resize(640 * 480);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        const std::size_t patch = (i % 640) / 5 * 131 + (i / 640) / 3 * 71;
        f.pixels[i] = static_cast<std::uint8_t>((patch * 2654435761u >> 13) % 16);
    }
    for (int i = 0; i < 480; ++i) f.pixels[static_cast<std::size_t>(i * 640 + i)] = 15;
    f.printed.assign(80 * 30, PrintedGlyph{});
    f.palette = vga::default_palette(12);
    f.generation = 1;
    return f;
}

// Text-like: the colour on black in a checked pattern.
void fill(Frame& f, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            f.pixels[static_cast<std::size_t>(y * 640 + x)] = (x / 2 + y / 3) % 2 == 0 ? colour : std::uint8_t{0};
        }
    }
    ++f.generation;
}

// The frames of a page as the show changes it: one change at a time.
struct Step {
    const char* what;
    void (*change)(Frame&);
    bool whole;  // the whole picture goes again
};

const std::vector<Step> steps = {
    {"first frame", [](Frame&) {}, true},
    {"a line of text", [](Frame& f) { fill(f, 40, 100, 300, 116, 14); }, false},
    {"the last pixel", [](Frame& f) { fill(f, 639, 479, 640, 480, 9); }, false},
    {"the same generation again", [](Frame&) {}, false},
    {"two changes far apart", [](Frame& f) { fill(f, 0, 0, 5, 3, 2); fill(f, 600, 470, 620, 480, 3); }, false},
    {"a colour changed", [](Frame& f) { f.palette[3] = {10, 200, 30}; ++f.generation; }, true},
    {"nearly everything", [](Frame& f) { fill(f, 0, 0, 640, 400, 5); }, true},
};

struct ShowCase {
    const char* name;
    GraphicsChoice protocol;
    TerminalPixels terminal;
    int tolerance;  // per channel: sixel colours are whole percentages
    // Blended pixels (of no colour of the frame) not compared: sixels of
    // more colours than registers show them as the nearest.
    bool blends_approximate = false;
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class ShowsOnlyWhatChanged : public ::testing::TestWithParam<ShowCase> {};

// The picture as it should be on the screen: the frame scaled to its place.
vga::RgbImage expected_picture(const Frame& frame, const PicturePlace& place) {
    const ScaledPicture picture(vga::render_frame(frame), place.size);
    const PicturePart part = picture.whole();
    vga::RgbImage out{place.size.width_px, place.size.height_px, {}};
    if (part.exact) {
        for (const std::uint8_t p : part.indexed.pixels) out.pixels.push_back(frame.palette[p]);
    } else {
        for (const std::uint32_t c : part.colours) {
            out.pixels.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                  static_cast<std::uint8_t>(c)});
        }
    }
    return out;
}

// The first pixel where the screen differs from the picture by more than
// the tolerance, or -1.
long first_difference(const vga::RgbImage& screen, const vga::RgbImage& expected, int tolerance,
                      const Frame* only_colours_of = nullptr) {
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        const Rgb a = screen.pixels[i];
        const Rgb b = expected.pixels[i];
        if (only_colours_of != nullptr &&
            std::find(only_colours_of->palette.begin(), only_colours_of->palette.end(), b) == only_colours_of->palette.end()) {
            continue;
        }
        if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

TEST_P(ShowsOnlyWhatChanged, EachFrameOnTheScreenIsTheFrameScaled) {
    const ShowCase& c = GetParam();
    const TerminalPixels& t = c.terminal;
    PictureScreen pictures(c.protocol);
    GridWriter writer(ColourDepth::true_colour);
    test::PictureCanvas screen(t.columns * t.cell.width_px, t.rows * t.cell.height_px, t.cell.width_px,
                               t.cell.height_px);
    Frame frame = busy_frame();
    std::size_t whole_bytes = 0;
    for (const Step& step : steps) {
        step.change(frame);
        const std::optional<std::string> bytes = pictures.show(frame, t, writer);
        ASSERT_TRUE(bytes) << step.what;
        screen.take(*bytes);
        const PicturePlace place = place_picture(t, make_picture_protocol(c.protocol)->limits(t));
        const vga::RgbImage shown = screen.pixels(place.column * t.cell.width_px + place.offset_x_px,
                                                  place.row * t.cell.height_px + place.offset_y_px,
                                                  place.size.width_px, place.size.height_px);
        const long at =
            first_difference(shown, expected_picture(frame, place), c.tolerance, c.blends_approximate ? &frame : nullptr);
        EXPECT_EQ(at, -1) << step.what << ": first wrong pixel at " << at % place.size.width_px << ", "
                          << at / place.size.width_px;
        if (step.whole) {
            whole_bytes = bytes->size();
            // The whole picture goes as one image; a kitty one replaces the patches.
            if (c.protocol == GraphicsChoice::kitty) {
                EXPECT_EQ(screen.kitty_images(), 1u) << step.what;
            }
        } else {
            // A change of a few lines sends far less than the picture.
            EXPECT_LT(bytes->size(), whole_bytes / 4) << step.what;
        }
    }
    // The page goes: no kitty picture is left.
    screen.take(pictures.hide(writer));
    EXPECT_EQ(screen.kitty_images(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowsOnlyWhatChanged,
    ::testing::ValuesIn(std::vector<ShowCase>{
        {"kitty_once", GraphicsChoice::kitty, {100, 37, {8, 16}, {}}, 0},
        {"kitty_twice", GraphicsChoice::kitty, {170, 62, {8, 16}, {}}, 0},
        // Odd cells: the picture and its patches start inside a cell.
        {"kitty_odd_cells", GraphicsChoice::kitty, {110, 40, {7, 15}, {}}, 0},
        // Smaller than the screen: averaged, every colour as it is.
        {"kitty_smaller", GraphicsChoice::kitty, {100, 37, {6, 13}, {}}, 0},
        // Sixels where a whole scale is the largest 4:3 (the last row free):
        // exact pixels.
        {"sixel_once", GraphicsChoice::sixel, {80, 31, {8, 16}, {}}, 2},
        {"sixel_three_times", GraphicsChoice::sixel, {240, 91, {8, 16}, {}}, 2},
        // Cells of 6 x 13: bands start on a cell and cover whole cell rows
        // of whole sixels.
        {"sixel_odd_cells", GraphicsChoice::sixel, {214, 75, {6, 13}, {}}, 2},
        // Not at a whole scale: the frame's own colours exact, among blends.
        {"sixel_blended", GraphicsChoice::sixel, {110, 40, {6, 13}, {}, 256}, 2, true},
    }),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

// An allocation function for libsixel that fails while `fail_now` is set.
bool fail_now = false;
void* failing_malloc(std::size_t size) { return fail_now ? nullptr : std::malloc(size); }

TEST(PictureScreen, APictureThatCannotBeEncodedChangesNothing) {
    const TerminalPixels t{80, 31, {8, 16}, {}};
    GridWriter writer(ColourDepth::true_colour);
    CellGrid text(80, 31);
    text.at(3, 4).glyph = "A";
    writer.update(text);
    PictureScreen pictures(GraphicsChoice::sixel, failing_malloc);
    Frame frame = busy_frame();
    // The first picture fails: the writer still knows the text is shown,
    // and no picture is.
    fail_now = true;
    EXPECT_THROW(pictures.show(frame, t, writer), PictureError);
    EXPECT_EQ(writer.update(text), "");
    EXPECT_EQ(pictures.hide(writer), "");
    // Shown, then a change that fails, then the same change: only the change
    // goes, and the screen is the changed frame.
    fail_now = false;
    test::PictureCanvas screen(640, 496, 8, 16);
    screen.take(pictures.show(frame, t, writer).value());
    fill(frame, 40, 100, 300, 116, 14);
    fail_now = true;
    EXPECT_THROW(pictures.show(frame, t, writer), PictureError);
    fail_now = false;
    const std::string change = pictures.show(frame, t, writer).value();
    EXPECT_EQ(change.find("\x1b[2J"), std::string::npos) << "the screen is not erased";
    screen.take(change);
    const PicturePlace place = place_picture(t, make_picture_protocol(GraphicsChoice::sixel)->limits(t));
    const vga::RgbImage shown = screen.pixels(place.column * 8, place.row * 16, 640, 480);
    EXPECT_EQ(first_difference(shown, expected_picture(frame, place), 2), -1);
}

// A blended page's next picture takes the memory of the one before: where it
// cannot be encoded, the page shown keeps its place, and a later frame of it
// is sent whole, drawn right, not as parts of a picture whose memory went.
TEST(PictureScreen, ALaterFrameAfterAPictureThatCannotBeEncodedIsSentWhole) {
    const TerminalPixels t{110, 40, {6, 13}, {}, 256};
    GridWriter writer(ColourDepth::true_colour);
    PictureScreen pictures(GraphicsChoice::sixel, failing_malloc);
    test::PictureCanvas screen(t.columns * t.cell.width_px, t.rows * t.cell.height_px, t.cell.width_px,
                               t.cell.height_px);
    const PicturePlace place = place_picture(t, make_picture_protocol(GraphicsChoice::sixel)->limits(t));
    Frame frame = busy_frame();
    fail_now = false;
    screen.take(pictures.show(frame, t, writer).value());
    // Most of the picture changes, so it goes whole, and fails.
    Frame most = frame;
    fill(most, 0, 0, 600, 400, 9);
    fail_now = true;
    EXPECT_THROW(pictures.show(most, t, writer), PictureError);
    fail_now = false;
    // A small change of the picture still shown.
    fill(frame, 40, 100, 300, 116, 14);
    const std::string later = pictures.show(frame, t, writer).value();
    screen.take(later);
    const vga::RgbImage shown = screen.pixels(place.column * t.cell.width_px, place.row * t.cell.height_px,
                                              place.size.width_px, place.size.height_px);
    EXPECT_EQ(first_difference(shown, expected_picture(frame, place), 2, &frame), -1);
    const std::size_t size_of_whole = pictures.show(most, t, writer).value().size();
    EXPECT_GT(later.size(), size_of_whole / 4) << "the whole picture, not a part";
}

}  // namespace
}  // namespace torveld::platform::terminal
