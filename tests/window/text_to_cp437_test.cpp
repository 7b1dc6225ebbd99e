// Typed text as code page 437 key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/text_to_cp437.h"

namespace torveld::platform::window {
namespace {

std::vector<std::uint8_t> codes(TextToCp437& text, const std::string& utf8) {
    std::vector<std::uint8_t> result;
    for (const KeyPress key : text.key_presses(utf8)) {
        EXPECT_EQ(key.scan, 0) << utf8;
        result.push_back(key.code);
    }
    return result;
}

TEST(TextToCp437, EachCharacterIsOneKeyPressWithItsCode) {
    TextToCp437 text;
    struct TextCase {
        std::string utf8;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<TextCase> cases{
        {"a", {'a'}},
        {"Z~ ", {'Z', '~', ' '}},
        {"\xC3\xA9", {0x82}},               // é
        {"\xC3\x9C\xC3\xA4", {0x9A, 0x84}},  // Ü ä
        {"\xE2\x88\x9A", {0xFB}},           // √, the check mark of the notice
        {"\xE2\x96\x92", {0xB1}},           // ▒
        {"\xC2\xA3", {0x9C}},               // £
        // Characters the code page lacks still end a pause, as '?'.
        {"\xE2\x82\xAC", {'?'}},                   // €
        {"\xF0\x9F\x99\x82x", {'?', 'x'}},         // an emoji, then x
        {"\xE2\x82", {'?'}},                       // a cut-off sequence
        {"", {}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(codes(text, c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace torveld::platform::window
