// The picture protocols behind their one interface: the choice point, their
// limits, and tmux's passthrough around either of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "backends/terminal/capabilities.h"
#include "backends/terminal/picture_protocol.h"

namespace torveld::platform::terminal {
namespace {

vga::IndexedImage stripes(int width_px, int height_px) {
    vga::IndexedImage image;
    image.width_px = width_px;
    image.height_px = height_px;
    image.palette = vga::default_palette(12);
    for (int i = 0; i < width_px * height_px; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i / 3 % 16));
    return image;
}

// Each string of tmux's passthrough unwrapped, in order, ESC undoubled;
// empty when the bytes hold anything outside such strings.
std::string unwrapped(const std::string& bytes, std::size_t& strings, std::size_t& longest) {
    std::string out;
    strings = 0;
    longest = 0;
    const std::string open = "\x1bPtmux;";
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes.compare(at, open.size(), open) != 0) return {};
        at += open.size();
        const std::size_t start = out.size();
        for (;;) {
            if (at + 1 >= bytes.size()) return {};
            if (bytes[at] == '\x1b' && bytes[at + 1] == '\x1b') {
                out += '\x1b';
                at += 2;
            } else if (bytes[at] == '\x1b' && bytes[at + 1] == '\\') {
                at += 2;
                break;
            } else {
                out += bytes[at++];
            }
        }
        ++strings;
        longest = std::max(longest, out.size() - start);
    }
    return out;
}

TEST(PictureProtocol, EachKindHasOneImplementationAndItsLimits) {
    const TerminalPixels t{100, 37, {8, 16}, {1000, 800}, 256};
    const auto kitty = make_picture_protocol(GraphicsChoice::kitty);
    const auto sixel = make_picture_protocol(GraphicsChoice::sixel);
    ASSERT_TRUE(kitty && sixel);
    EXPECT_EQ(make_picture_protocol(GraphicsChoice::blocks), nullptr);
    EXPECT_EQ(make_picture_protocol(GraphicsChoice::automatic), nullptr);
    EXPECT_EQ(kitty->kind(), GraphicsChoice::kitty);
    EXPECT_EQ(sixel->kind(), GraphicsChoice::sixel);
    const PictureLimits k = kitty->limits(t);
    EXPECT_FALSE(k.starts_on_cell);
    EXPECT_FALSE(k.last_row_free);
    EXPECT_EQ(k.max_parts, 64);
    const PictureLimits s = sixel->limits(t);
    EXPECT_TRUE(s.starts_on_cell);
    EXPECT_TRUE(s.last_row_free);
    EXPECT_EQ(s.height_step_px, 6);
    // Whole cell rows of 16 pixels and whole sixels of 6: 48.
    EXPECT_EQ(s.part_height_step_px, 48);
    EXPECT_EQ(s.largest, (scaling::Size{1000, 800}));
    EXPECT_EQ(sixel->limits({100, 37, {10, 19}, {}}).part_height_step_px, 114);
    // Sixels are taken off by the cells written over them; kitty's pictures by the protocol.
    EXPECT_EQ(sixel->hide(3), "");
    EXPECT_NE(kitty->hide(0).find("\x1b_Ga=d"), std::string::npos);
}

struct PassthroughCase {
    const char* name;
    GraphicsChoice kind;
    scaling::Size size;  // of the picture shown
};
void PrintTo(const PassthroughCase& c, std::ostream* os) { *os << c.name; }

class Passthrough : public ::testing::TestWithParam<PassthroughCase> {};

// Everything the protocol sends goes through tmux's passthrough, in strings
// tmux takes, and is what the protocol itself sends.
TEST_P(Passthrough, WrapsEveryByteOfTheProtocol) {
    const PassthroughCase& c = GetParam();
    const TerminalPixels t{240, 80, {8, 16}, {}, 256};
    const ScaledPicture picture(stripes(640, 480), c.size);
    const PicturePlace place{1, 2, 0, 0, c.size};
    auto plain = make_picture_protocol(c.kind);
    auto wrapped = passed_through_tmux(make_picture_protocol(c.kind));
    EXPECT_EQ(wrapped->kind(), c.kind);
    const std::vector<std::pair<std::string, std::string>> sent{
        {plain->whole(picture, place, t, 0), wrapped->whole(picture, place, t, 0)},
        {plain->part(picture, {0, 48, 64, 48}, place, t, 1), wrapped->part(picture, {0, 48, 64, 48}, place, t, 1)},
        {plain->hide(1), wrapped->hide(1)},
        {std::string(plain->give_back()), std::string(wrapped->give_back())},
    };
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto& [bare, through] = sent[i];
        std::size_t strings = 0;
        std::size_t longest = 0;
        EXPECT_EQ(unwrapped(through, strings, longest), bare) << "sending " << i;
        EXPECT_LE(longest, tmux_passthrough_piece) << "sending " << i;
        if (bare.empty()) {
            EXPECT_EQ(through, "") << "sending " << i;
        }
        if (i == 0) {
            EXPECT_EQ(strings, (bare.size() + tmux_passthrough_piece - 1) / tmux_passthrough_piece);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Passthrough,
    ::testing::ValuesIn(std::vector<PassthroughCase>{
        {"kitty_exact", GraphicsChoice::kitty, {1280, 960}},
        {"kitty_blended", GraphicsChoice::kitty, {1000, 750}},
        // Over a megabyte of sixels: several strings.
        {"sixel_blended_large", GraphicsChoice::sixel, {1900, 1260}},
        {"sixel_exact", GraphicsChoice::sixel, {640, 480}},
    }),
    [](const ::testing::TestParamInfo<PassthroughCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::terminal
