// The PC keyboard every back end shares: what each named key gives with each
// modifier, Ctrl and Alt with the character keys, and the keys' names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/keys/pc_keys.h"

namespace torveld::keys {

using platform::KeyPress;
namespace {

std::optional<KeyPress> ch(std::uint8_t code) { return KeyPress{code, 0}; }
std::optional<KeyPress> ext(std::uint8_t scan) { return KeyPress{0, scan}; }
constexpr std::optional<KeyPress> none = std::nullopt;

constexpr Modifiers plain{};
constexpr Modifiers shift{.shift = true};
constexpr Modifiers ctrl{.ctrl = true};
constexpr Modifiers alt{.alt = true};

struct NamedCase {
    PcKey key;
    std::optional<KeyPress> plain, shift, ctrl, alt;
};

TEST(PcKeys, EveryNamedKeyWithEachModifier) {
    const std::vector<NamedCase> cases{
        {PcKey::enter, ch(13), ch(13), ch(10), ext(0x1C)},
        {PcKey::keypad_enter, ch(13), ch(13), ch(10), ext(0xA6)},
        {PcKey::escape, ch(27), ch(27), ch(27), ext(0x01)},
        {PcKey::backspace, ch(8), ch(8), ch(127), ext(0x0E)},
        {PcKey::tab, ch(9), ext(0x0F), ext(0x94), ext(0xA5)},
        {PcKey::f1, ext(0x3B), ext(0x54), ext(0x5E), ext(0x68)},
        {PcKey::f2, ext(0x3C), ext(0x55), ext(0x5F), ext(0x69)},
        {PcKey::f3, ext(0x3D), ext(0x56), ext(0x60), ext(0x6A)},
        {PcKey::f4, ext(0x3E), ext(0x57), ext(0x61), ext(0x6B)},
        {PcKey::f5, ext(0x3F), ext(0x58), ext(0x62), ext(0x6C)},
        {PcKey::f6, ext(0x40), ext(0x59), ext(0x63), ext(0x6D)},
        {PcKey::f7, ext(0x41), ext(0x5A), ext(0x64), ext(0x6E)},
        {PcKey::f8, ext(0x42), ext(0x5B), ext(0x65), ext(0x6F)},
        {PcKey::f9, ext(0x43), ext(0x5C), ext(0x66), ext(0x70)},
        {PcKey::f10, ext(0x44), ext(0x5D), ext(0x67), ext(0x71)},
        {PcKey::f11, ext(0x85), ext(0x87), ext(0x89), ext(0x8B)},
        {PcKey::f12, ext(0x86), ext(0x88), ext(0x8A), ext(0x8C)},
        // Shift on a cursor or editing key gives the plain key.
        {PcKey::up, ext(0x48), ext(0x48), ext(0x8D), ext(0x98)},
        {PcKey::down, ext(0x50), ext(0x50), ext(0x91), ext(0xA0)},
        {PcKey::left, ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B)},
        {PcKey::right, ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D)},
        {PcKey::home, ext(0x47), ext(0x47), ext(0x77), ext(0x97)},
        {PcKey::end, ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F)},
        {PcKey::page_up, ext(0x49), ext(0x49), ext(0x84), ext(0x99)},
        {PcKey::page_down, ext(0x51), ext(0x51), ext(0x76), ext(0xA1)},
        {PcKey::insert, ext(0x52), ext(0x52), ext(0x92), ext(0xA2)},
        {PcKey::del, ext(0x53), ext(0x53), ext(0x93), ext(0xA3)},
        {PcKey::keypad_centre, ext(0x4C), ext(0x4C), ext(0x8F), none},
        // Ctrl+Break is code 0 with scan code 0; Pause alone gives no key.
        {PcKey::pause_break, none, none, ext(0x00), none},
    };
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(pc_key_count));
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(std::string(pc_key_name(c.key)));
        EXPECT_EQ(named_key_press(c.key, plain), c.plain);
        EXPECT_EQ(named_key_press(c.key, shift), c.shift);
        EXPECT_EQ(named_key_press(c.key, ctrl), c.ctrl);
        EXPECT_EQ(named_key_press(c.key, alt), c.alt);
    }
}

TEST(PcKeys, AltCountsBeforeCtrlBeforeShift) {
    const Modifiers all{.shift = true, .ctrl = true, .alt = true};
    EXPECT_EQ(named_key_press(PcKey::f1, all), ext(0x68));
    EXPECT_EQ(named_key_press(PcKey::f1, {.ctrl = true, .alt = true}), ext(0x68));
    EXPECT_EQ(named_key_press(PcKey::f1, {.shift = true, .ctrl = true}), ext(0x5E));
    EXPECT_EQ(named_key_press(PcKey::tab, {.shift = true, .alt = true}), ext(0xA5));
    EXPECT_EQ(named_key_press(PcKey::up, {.shift = true, .ctrl = true}), ext(0x8D));
    // Break with Ctrl held gives its key whatever else is held.
    EXPECT_EQ(named_key_press(PcKey::pause_break, all), ext(0x00));
}

TEST(PcKeys, CtrlWithACharacterKey) {
    const std::vector<std::pair<char, std::optional<KeyPress>>> cases{
        {'a', ch(1)},   {'c', ch(3)},   {'z', ch(26)},  {'[', ch(27)}, {'\\', ch(28)}, {']', ch(29)},
        {'6', ch(30)},  {'-', ch(31)},  {' ', ch(32)},  {'2', ext(0x03)},
        {'1', none},    {'A', none},    {'=', none},    {'\0', none},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(ctrl_character_press(key), expected) << key;
}

TEST(PcKeys, AltWithACharacterKeyGivesTheScanCodeOfItsPlace) {
    const std::vector<std::pair<char, std::optional<KeyPress>>> cases{
        {'q', ext(0x10)}, {'p', ext(0x19)}, {'[', ext(0x1A)}, {']', ext(0x1B)}, {'a', ext(0x1E)},
        {'A', ext(0x1E)}, {'l', ext(0x26)}, {';', ext(0x27)}, {'\'', ext(0x28)}, {'`', ext(0x29)},
        {'\\', ext(0x2B)}, {'z', ext(0x2C)}, {'x', ext(0x2D)}, {'m', ext(0x32)}, {',', ext(0x33)},
        {'.', ext(0x34)}, {'/', ext(0x35)}, {'1', ext(0x78)}, {'9', ext(0x80)}, {'0', ext(0x81)},
        {'-', ext(0x82)}, {'=', ext(0x83)}, {' ', ch(32)},
        {'!', none},      {'\0', none},     {'\x03', none},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(alt_character_press(key), expected) << key;
}

TEST(PcKeys, EveryNamedKeyIsFoundByItsName) {
    for (int i = 0; i < pc_key_count; ++i) {
        const auto key = static_cast<PcKey>(i);
        EXPECT_EQ(pc_key_named(pc_key_name(key)), key) << pc_key_name(key);
    }
    EXPECT_EQ(pc_key_named("ArrowLeft"), PcKey::left);
    EXPECT_EQ(pc_key_named("Delete"), PcKey::del);
    EXPECT_EQ(pc_key_named("F12"), PcKey::f12);
    EXPECT_EQ(pc_key_named("a"), std::nullopt);
    EXPECT_EQ(pc_key_named("enter"), std::nullopt);  // names are exact
    EXPECT_EQ(pc_key_named(""), std::nullopt);
}

}  // namespace
}  // namespace torveld::keys
