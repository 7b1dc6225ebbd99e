// The terminal's character set: which one the locale names, what each code
// page 437 character becomes in it, and what its key bytes become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/charset/cp437.h"
#include "tty/key_parser.h"
#include "tty/terminal_charset.h"

namespace torveld::tty {
namespace {

TEST(TerminalCharset, TheLocaleNameComesFromLcAllThenLcCtypeThenLang) {
    EXPECT_EQ(ctype_locale_name("de_DE.UTF-8", "C", "fr_FR"), "de_DE.UTF-8");
    EXPECT_EQ(ctype_locale_name("", "C", "fr_FR"), "C");
    EXPECT_EQ(ctype_locale_name("", "", "fr_FR"), "fr_FR");
    EXPECT_EQ(ctype_locale_name("", "", ""), "");
}

TEST(TerminalCharset, TheSetOfALocale) {
    struct Case {
        const char* locale;
        const char* codeset;
    };
    for (const Case& c : std::vector<Case>{
             {"", "UTF-8"},                                  // none named: the show's default
             {"C", "ANSI_X3.4-1968"},                        // named explicitly: ASCII
             {"POSIX", "ANSI_X3.4-1968"},
             {"C.UTF-8", "UTF-8"},                           // installed on every Debian system
             {"xx_YY.ISO-8859-1", "ISO-8859-1"},             // not installed: the set its name spells
             {"xx_YY.ISO-8859-15@euro", "ISO-8859-15"},
             {"xx_YY.utf8", "utf8"},
             {"xx_YY", "ANSI_X3.4-1968"},                    // not installed, no set named
         }) {
        EXPECT_EQ(locale_codeset(c.locale), c.codeset) << c.locale;
    }
}

TEST(TerminalCharset, Utf8InEverySpelling) {
    for (const char* name : {"UTF-8", "utf8", "utf-8", "UTF_8", "Utf8"}) EXPECT_TRUE(is_utf8_codeset(name)) << name;
    for (const char* name : {"ISO-8859-1", "ANSI_X3.4-1968", "UTF-16", "IBM437", ""}) {
        EXPECT_FALSE(is_utf8_codeset(name)) << name;
    }
}

// One code page 437 character and the bytes each set writes it as.
struct EncodingCase {
    std::uint8_t code;
    std::string latin1;
    std::string ascii;
    std::string cp437;
};

const std::vector<EncodingCase>& encoding_cases() {
    static const std::vector<EncodingCase> cases{
        {'A', "A", "A", "A"},
        {0x00, " ", " ", " "},           // a blank cell
        {0x82, "\xE9", "e", "\x82"},     // é
        {0x81, "\xFC", "u", "\x81"},     // ü
        {0x8E, "\xC4", "A", "\x8E"},     // Ä
        {0xE1, "\xDF", "s", "\xE1"},     // ß
        {0x9C, "\xA3", "L", "\x9C"},     // £
        {0xF1, "\xB1", "+", "\xF1"},     // ±
        {0xF8, "\xB0", "o", "\xF8"},     // °
        {0xFF, "\xA0", " ", "\xFF"},     // no-break space
        {0xB0, ".", ".", "\xB0"},        // ░
        {0xB1, "#", "#", "\xB1"},        // ▒
        {0xB2, "#", "#", "\xB2"},        // ▓
        {0xDB, "#", "#", "\xDB"},        // █
        {0xDC, "_", "_", "\xDC"},        // ▄
        {0xDF, "^", "^", "\xDF"},        // ▀
        {0xB3, "|", "|", "\xB3"},        // │
        {0xBA, "|", "|", "\xBA"},        // ║
        {0xC4, "-", "-", "\xC4"},        // ─
        {0xCD, "=", "=", "\xCD"},        // ═
        {0xDA, "+", "+", "\xDA"},        // ┌
        {0xBC, "+", "+", "\xBC"},        // ╝
        {0xC5, "+", "+", "\xC5"},        // ┼
        {0xFB, "v", "v", "\xFB"},        // √, the check mark of the notice page
        {0xE0, "a", "a", "\xE0"},        // α
        {0xEA, "O", "O", "\xEA"},        // Ω
        {0x01, "o", "o", "o"},           // ☺: never written as the control code 1
        {0x03, "v", "v", "v"},           // ♥
        {0x10, ">", ">", ">"},           // ►
        {0x18, "^", "^", "^"},           // ↑
        {0x19, "v", "v", "v"},           // ↓
        {0x1A, ">", ">", ">"},           // →
        {0x1B, "<", "<", "<"},           // ←
        {0x7F, "^", "^", "^"},           // ⌂
    };
    return cases;
}

TEST(TerminalCharset, EachCharacterInEachSet) {
    TerminalCharset latin1("ISO-8859-1");
    TerminalCharset ascii(std::string{ascii_codeset});
    TerminalCharset cp437("IBM437");
    for (const EncodingCase& c : encoding_cases()) {
        const std::string_view glyph = charset::cp437_to_utf8(c.code);
        EXPECT_EQ(latin1.encode(glyph), c.latin1) << "code " << int{c.code};
        EXPECT_EQ(ascii.encode(glyph), c.ascii) << "code " << int{c.code};
        EXPECT_EQ(cp437.encode(glyph), c.cp437) << "code " << int{c.code};
    }
}

TEST(TerminalCharset, Utf8IsWrittenAsItIs) {
    TerminalCharset utf8("UTF-8");
    EXPECT_TRUE(utf8.is_utf8());
    for (int code = 0; code < 256; ++code) {
        const std::string_view glyph = charset::cp437_to_utf8(static_cast<std::uint8_t>(code));
        EXPECT_EQ(utf8.encode(glyph), glyph);
    }
}

TEST(TerminalCharset, NoCodeIsEverWrittenAsAControlByteOrUtf8) {
    for (const char* set : {"ISO-8859-1", "ANSI_X3.4-1968", "IBM437", "KOI8-R", "GB18030", "EUC-JP", "BIG5",
                            "SHIFT_JIS", "UTF-16", "IBM037", "ISO-2022-KR"}) {
        TerminalCharset charset(set);
        for (int code = 0; code < 256; ++code) {
            const std::string_view out = charset.encode(charset::cp437_to_utf8(static_cast<std::uint8_t>(code)));
            ASSERT_EQ(out.size(), 1u) << set << " code " << code;
            const auto byte = static_cast<unsigned char>(out[0]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << set << " code " << code << " gives " << int{byte};
        }
    }
}

TEST(TerminalCharset, EveryPlainFormIsPrintableAscii) {
    for (int code = 0; code < 256; ++code) {
        const char plain = charset::cp437_plain_form(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(plain >= 0x20 && plain < 0x7F) << code;
    }
}

TEST(TerminalCharset, ACharacterOutsideCodePage437) {
    TerminalCharset latin1("ISO-8859-1");
    EXPECT_EQ(latin1.encode("\xC2\xA4"), "\xA4");  // ¤, in Latin-1 only
    EXPECT_EQ(latin1.encode("\xE2\x82\xAC"), "?");  // €
    EXPECT_EQ(latin1.encode("\xFF"), "?");          // not UTF-8 at all
}

TEST(TerminalCharset, ASetIconvDoesNotKnowIsAscii) {
    TerminalCharset unknown("NO-SUCH-SET");
    EXPECT_EQ(unknown.codeset(), ascii_codeset);
    EXPECT_EQ(unknown.encode(charset::cp437_to_utf8(0x82)), "e");
}

// Sets iconv knows that do not write ASCII as ASCII: a terminal told to use
// one would get a byte-order mark, EBCDIC or shift sequences with every
// cell. The show writes such a terminal plain ASCII.
TEST(TerminalCharset, ASetThatDoesNotWriteAsciiAsAsciiIsAscii) {
    for (const char* set : {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "IBM037", "IBM500", "ISO-2022-KR", "UTF-7"}) {
        TerminalCharset charset(set);
        EXPECT_EQ(charset.codeset(), ascii_codeset) << set;
        EXPECT_EQ(charset.encode("A"), "A") << set;
        EXPECT_EQ(charset.encode(charset::cp437_to_utf8(0xB1)), "#") << set;  // ▒
        EXPECT_EQ(charset.encode(charset::cp437_to_utf8(0x82)), "e") << set;  // é
        EXPECT_FALSE(charset.has_blocks()) << set;
    }
}

// In the CJK sets the characters of the show beyond ASCII take two bytes,
// and their terminals show them two columns wide: each is its one-column
// stand-in, so that no line is pushed out of place.
TEST(TerminalCharset, ACharacterTwoColumnsWideIsItsStandIn) {
    struct Case {
        std::uint8_t code;
        const char* stand_in;
    };
    const std::vector<Case> cases{
        {0xFB, "v"},  // √
        {0xB0, "."},  // ░
        {0xB1, "#"},  // ▒
        {0xB2, "#"},  // ▓
        {0xC4, "-"},  // ─
        {0xCD, "="},  // ═
        {0xDB, "#"},  // █
        {0xDF, "^"},  // ▀
        {0x82, "e"},  // é
        {'A', "A"},
    };
    // ISO-2022-JP writes ASCII as ASCII, and everything else with a shift
    // sequence: every character beyond ASCII is its stand-in there too.
    for (const char* set : {"GB18030", "EUC-JP", "BIG5", "SHIFT_JIS", "EUC-KR", "GBK", "ISO-2022-JP"}) {
        TerminalCharset charset(set);
        EXPECT_EQ(charset.codeset(), set);
        for (const Case& c : cases) {
            EXPECT_EQ(charset.encode(charset::cp437_to_utf8(c.code)), c.stand_in) << set << " code " << int{c.code};
        }
        EXPECT_FALSE(charset.has_blocks()) << set;
    }
}

TEST(TerminalCharset, WhichSetsHaveTheBlocks) {
    EXPECT_TRUE(TerminalCharset("UTF-8").has_blocks());
    EXPECT_TRUE(TerminalCharset("IBM437").has_blocks());
    EXPECT_TRUE(TerminalCharset("KOI8-R").has_blocks());
    EXPECT_FALSE(TerminalCharset("ISO-8859-1").has_blocks());
    EXPECT_FALSE(TerminalCharset(std::string{ascii_codeset}).has_blocks());
}

// A byte the terminal sends in its set and the key code it gives.
TEST(TerminalCharset, KeyBytesInEachSet) {
    struct Case {
        const char* set;
        std::uint8_t byte;
        std::uint8_t code;
    };
    for (const Case& c : std::vector<Case>{
             {"ISO-8859-1", 0xE9, 130},   // é
             {"ISO-8859-1", 0xFC, 0x81},  // ü
             {"ISO-8859-1", 0xA3, 156},   // £
             {"ISO-8859-1", 0xA0, 0xFF},  // no-break space
             {"ISO-8859-1", 0xA4, '?'},   // ¤: not in code page 437, still a key
             {"ISO-8859-15", 0xA4, '?'},  // €
             {"IBM437", 0xE9, 0xE9},      // the PC's own codes
             {"IBM437", 0x82, 0x82},
             {"KOI8-R", 0x9C, 0xF8},      // °
             {"KOI8-R", 0xC1, '?'},       // а, Cyrillic a: not in code page 437
             {"ANSI_X3.4-1968", 0xE9, 0xE9},  // no character: passed as it is
             {"ANSI_X3.4-1968", 0x80, 0x80},
         }) {
        TerminalCharset charset(c.set);
        ASSERT_TRUE(charset.key_set().single_byte) << c.set;
        EXPECT_EQ((*charset.key_set().single_byte)[c.byte - 0x80u], c.code) << c.set << " byte " << int{c.byte};
    }
    EXPECT_FALSE(TerminalCharset("UTF-8").key_set().single_byte);
}

TEST(TerminalCharset, TheParserReadsKeysInTheSet) {
    TerminalCharset latin1("ISO-8859-1");
    KeySequenceParser parser(latin1.key_set());
    std::vector<KeyPress> keys;
    const std::string bytes = "\xE9" "a\x1b[A\xFC";
    parser.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, keys);
    parser.flush(keys);
    EXPECT_EQ(keys, (std::vector<KeyPress>{{130, 0}, {'a', 0}, {0, 0x48}, {0x81, 0}}));
}

// One typed character is one key press in the set it is typed in, however
// many bytes the set writes it in, whole or a byte at a time; a byte that
// begins no character is a key of its own, and a key's sequence after a
// character is still that key.
struct MultiByteKeyCase {
    const char* name;
    const char* set;
    std::string bytes;
    std::vector<KeyPress> keys;
};
void PrintTo(const MultiByteKeyCase& c, std::ostream* os) { *os << c.name; }

std::vector<KeyPress> keys_in_set(const TerminalCharset& set, const std::string& bytes, bool one_at_a_time) {
    KeySequenceParser parser(set.key_set());
    std::vector<KeyPress> keys;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (one_at_a_time) {
        for (std::size_t i = 0; i < bytes.size(); ++i) parser.feed({data + i, 1}, keys);
    } else {
        parser.feed({data, bytes.size()}, keys);
    }
    parser.flush(keys);
    return keys;
}

class MultiByteKeys : public ::testing::TestWithParam<MultiByteKeyCase> {};

TEST_P(MultiByteKeys, OneCharacterIsOneKeyPress) {
    const MultiByteKeyCase& c = GetParam();
    const TerminalCharset set(c.set);
    ASSERT_EQ(set.codeset(), c.set) << "iconv lacks the set";
    EXPECT_EQ(keys_in_set(set, c.bytes, false), c.keys);
    EXPECT_EQ(keys_in_set(set, c.bytes, true), c.keys);
}

const KeyPress question{'?', 0};

INSTANTIATE_TEST_SUITE_P(
    Sets, MultiByteKeys,
    ::testing::ValuesIn(std::vector<MultiByteKeyCase>{
        {"gb18030_four_bytes_half", "GB18030", "\x81\x30\x86\x35", {{0xAB, 0}}},        // ½
        {"gb18030_four_bytes_n_tilde", "GB18030", "\x81\x30\x8a\x39", {{0xA4, 0}}},    // ñ
        {"gb18030_four_bytes_emoji", "GB18030", "\x94\x39\xfc\x36", {question}},       // 😀
        {"gb18030_two_bytes_e_acute", "GB18030", "\xa8\xa6", {{130, 0}}},               // é
        {"gb18030_two_bytes_ideograph", "GB18030", "\xd6\xd0", {question}},              // 中
        {"gbk_two_bytes", "GBK", "\xd6\xd0" "a", {question, {'a', 0}}},
        {"shift_jis_two_bytes", "SHIFT_JIS", "\x82\xa0", {question}},                    // あ
        {"shift_jis_half_width_one_byte", "SHIFT_JIS", "\xb1\xb1", {question, question}}, // ｱｱ
        {"euc_jp_two_bytes", "EUC-JP", "\xa4\xa2", {question}},                          // あ
        {"euc_jp_three_bytes", "EUC-JP", "\x8f\xb0\xa1", {question}},                   // 丂
        {"euc_kr_two_bytes", "EUC-KR", "\xc7\xd1", {question}},                          // 한
        {"big5_two_bytes", "BIG5", "\xa4\xa4", {question}},                              // 中
        {"character_then_cursor_key", "GB18030", "\xd6\xd0\x1b[A", {question, {0, 0x48}}},
        {"lead_byte_cut_by_escape", "GB18030", "\xd6\x1b[A", {{0xD6, 0}, {0, 0x48}}},
        {"lead_byte_alone_at_the_end", "EUC-KR", "\xc7", {{0xC7, 0}}},
    }),
    [](const ::testing::TestParamInfo<MultiByteKeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::tty
