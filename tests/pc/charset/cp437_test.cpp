// Code page 437: the character each code shows, as UTF-8 for a terminal, and
// typed characters read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/charset/cp437.h"
#include "pc/vga/font_tables.h"

namespace torveld::charset {
namespace {

TEST(Cp437, IconvIsAvailable) { EXPECT_TRUE(charset::cp437_available()); }

// The web build takes the code page from the generated table instead of
// iconv: both must give every code the same character.
TEST(Cp437, GeneratedTableMatchesTheConversion) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(vga::font_tables::cp437_characters[static_cast<std::size_t>(code)],
                  charset::cp437_to_unicode(static_cast<std::uint8_t>(code)))
            << "code " << code;
    }
}

TEST(Cp437, KnownCharacters) {
    struct Case {
        int code;
        std::string_view utf8;
    };
    const Case cases[] = {
        {0, " "},    {1, "☺"},     {3, "♥"},   {9, "○"},  {10, "◙"}, {13, "♪"},  {27, "←"},  {31, "▼"},
        {32, " "},   {65, "A"},    {126, "~"}, {127, "⌂"}, {128, "Ç"}, {130, "é"}, {156, "£"}, {176, "░"},
        {177, "▒"},  {178, "▓"},   {186, "║"}, {196, "─"}, {219, "█"}, {224, "α"}, {251, "√"},
        {254, "■"},  {255, "\u00a0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(charset::cp437_to_utf8(static_cast<std::uint8_t>(c.code)), c.utf8);
    }
}

TEST(Cp437, NoCodeShowsAsAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        const std::string_view s = charset::cp437_to_utf8(static_cast<std::uint8_t>(code));
        ASSERT_FALSE(s.empty()) << code;
        const auto first = static_cast<unsigned char>(s[0]);
        EXPECT_TRUE(first >= 0x20 && first != 0x7F) << code;
    }
}

TEST(Cp437, EveryUpperCodeReadsBack) {
    for (int code = 128; code < 256; ++code) {
        // Decode the UTF-8 form and look it up again.
        const std::string_view s = charset::cp437_to_utf8(static_cast<std::uint8_t>(code));
        char32_t cp = 0;
        const auto b = [&s](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
        if (s.size() == 2) cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        if (s.size() == 3) cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        EXPECT_EQ(charset::cp437_from_unicode(cp), code) << code;
    }
}

TEST(Cp437, TypedCharactersOutsideTheSet) {
    EXPECT_EQ(charset::cp437_from_unicode(U'A'), std::nullopt);       // ASCII is read as bytes
    EXPECT_EQ(charset::cp437_from_unicode(U'\u263A'), std::nullopt);  // ☺ would be Ctrl+A
    EXPECT_EQ(charset::cp437_from_unicode(U'\u20AC'), std::nullopt);  // €
}

TEST(Cp437, TypedTextIsOneKeyCodePerCharacter) {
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
        {"\xC2\xA0", {0xFF}},               // no-break space
        // Characters the code page lacks still end a pause, as '?'.
        {"\xE2\x82\xAC", {'?'}},            // €
        {"\xF0\x9F\x99\x82x", {'?', 'x'}},  // an emoji, then x
        {"\xE2\x98\xBA", {'?'}},            // ☺ is not typed as Ctrl+A
        // Bytes that are not UTF-8 are no character at all.
        {"\xE2\x82", {}},                   // a cut-off sequence
        {"\x80" "a", {'a'}},                 // a stray continuation byte
        {"\xC0\xC1\xF5\xFF" "b", {'b'}},      // invalid lead bytes
        {"\xE0\x80\xAF" "c", {'c'}},          // an overlong form
        {"\xED\xA0\x80" "d", {'d'}},          // a surrogate
        {"", {}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(charset::utf8_to_cp437_keys(c.utf8), c.expected) << c.utf8;
}

TEST(Cp437, ReadingUtf8StepByStep) {
    const auto step = [](std::string_view bytes) {
        return charset::read_utf8({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    };
    EXPECT_EQ(step("A").length, 1u);
    EXPECT_EQ(step("A").character, U'A');
    EXPECT_EQ(step("\xE2\x96\x92z").length, 3u);
    EXPECT_EQ(step("\xE2\x96\x92z").character, U'\u2592');
    EXPECT_EQ(step("\xF0\x9F\x99").length, 0u);  // more bytes are needed
    EXPECT_EQ(step("\xE2" "A").length, 1u);        // cut by ASCII: the lead byte alone
    EXPECT_EQ(step("\xE2" "A").character, std::nullopt);
}

TEST(Cp437, MapsCodesToTheCharactersTheyShow) {
    const std::array<std::pair<std::uint8_t, char32_t>, 12> cases{{
        {'A', U'A'},
        {0x00, U' '},   // a blank cell
        {0x01, U'☺'},   // control codes show their pictures
        {0x10, U'►'},
        {0x1F, U'▼'},
        {0x7F, U'⌂'},
        {0x80, U'Ç'},
        {0xB1, U'▒'},
        {0xCD, U'═'},
        {0xE1, U'ß'},
        {0xFB, U'√'},
        {0xFF, U'\u00A0'},
    }};
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(cp437_to_unicode(code), expected) << "code " << int{code};
    }
}

TEST(Cp437, GivesUtf8) {
    EXPECT_EQ(cp437_to_utf8('A'), "A");
    EXPECT_EQ(cp437_to_utf8(0x82), "\xC3\xA9");       // é
    EXPECT_EQ(cp437_to_utf8(0xB1), "\xE2\x96\x92");   // ▒
    EXPECT_EQ(cp437_string_to_utf8("\t\xB1 \xFB"), "\xE2\x97\x8B\xE2\x96\x92 \xE2\x88\x9A");  // ○▒ √
    std::string four;
    append_utf8(four, U'\U0001F600');
    EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace torveld::charset
