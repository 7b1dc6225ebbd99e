// The terminal's key-sequence parser: bytes as terminals send them, and the
// PC key presses they must become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tty/key_parser.h"

namespace torveld::tty {
namespace {

// Feeds byte strings to KeySequenceParser and compares the key presses it appends, in order, with
// the expected ones. Two tables drive most of it: key_cases for ordinary input and a second one
// for very long sequences, each run through parse both in one call and byte by byte. parse makes a
// new parser, feeds it, flushes it once and checks that nothing is still held. Separate tests
// cover what the table cannot show: the state between a feed and a flush, and the terminal's
// answers, which come out in a list of their own beside the keys. Here a character press has its
// code first and zero second.
KeyPress ch(std::uint8_t code) { return {code, 0}; }
// The mirror of ch: zero in the first half says that the second half holds the scan code.
// Ctrl+Space is therefore expected as ext(0x03), since ch(0) and ext(0) would be the same pair and
// tell nothing apart.
KeyPress ext(std::uint8_t scan) { return {0, scan}; }

// One row of the table: the input and everything that must come out of it. An empty keys list is
// an expectation too: neither the feeding nor the final flush may give a press.
struct KeyCase {
    // Becomes the end of the GoogleTest test name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    // A hex escape in a literal takes every hex digit that follows, so a row such as "\x1b" "a" is
    // written in two pieces; joined, it would be one escape, \x1ba. A literal also ends at its
    // first NUL, which is why the Ctrl+Space row builds its string from a count and a character.
    std::string bytes;
    std::vector<KeyPress> keys;  // after the bytes and a flush
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be shown as a dump of the object's bytes instead of its
// name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Returns all presses for one input. The parser is local, so nothing held from one case can reach
// the next, and the two feeding modes differ only in where the input is cut.
std::vector<KeyPress> parse(const std::string& bytes, bool one_byte_at_a_time) {
    KeySequenceParser parser;
    std::vector<KeyPress> keys;
    // The parser takes unsigned bytes while std::string holds char, which may be signed; the cast
    // views the same storage without a copy, so 0xE9 arrives as 0xE9.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (one_byte_at_a_time) {
        // There is no flush between the bytes, so the parser itself must remember an unfinished
        // sequence. Up comes as three feeds, 0x1B, '[' and 'A', and must still be the single press
        // ext(0x48); a flush after the first byte would turn it into Escape.
        for (std::size_t i = 0; i < bytes.size(); ++i) parser.feed({data + i, 1}, keys);
    } else {
        parser.feed({data, bytes.size()}, keys);
    }
    // Stands for "no more bytes are coming" and settles what is held: a lone 0x1B becomes ch(27),
    // "\x1b[" becomes Alt+[ as ext(0x1A), "\x1b[1;" is dropped, and the cut UTF-8 bytes E2 96
    // become two presses.
    parser.flush(keys);
    // Checked for every input that passes through here, so a flush that leaves something behind
    // fails whichever row shows it. It is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_FALSE(parser.pending());
    return keys;
}

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid and no order of static initialisation matters.
const std::vector<KeyCase>& key_cases() {
    // The modifier parameter is 1 plus a bit mask: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 7
    // is Alt and Ctrl, where Alt wins, and 65 is only Caps Lock, which is ignored. For F1 to F10
    // the scan code moves by a fixed step: 0x19 for Shift, 0x23 for Ctrl, 0x2D for Alt. F5 is
    // 0x3F, hence Shift+F5 is 0x58, and F10 is 0x44, hence Ctrl+F10 is 0x67. F11 and F12 use steps
    // of 2, 4 and 6 instead, as 0x85 to 0x87, 0x89 and 0x8B.
    static const std::vector<KeyCase> cases{
        // Ordinary keys and controls.
        {"letters", "aZ", {ch('a'), ch('Z')}},
        {"enter", "\r", {ch(13)}},
        {"ctrl_j_line_feed", "\n", {ch(10)}},
        {"tab", "\t", {ch(9)}},
        {"backspace_del", "\x7f", {ch(8)}},
        {"backspace_ctrl_h", "\x08", {ch(8)}},
        {"ctrl_c", "\x03", {ch(3)}},
        {"ctrl_a_and_ctrl_z", "\x01\x1a", {ch(1), ch(26)}},
        {"ctrl_space", std::string(1, '\0'), {ext(0x03)}},
        {"ctrl_backslash", "\x1c", {ch(28)}},
        {"lone_escape", "\x1b", {ch(27)}},
        {"two_escapes", "\x1b\x1b", {ch(27), ch(27)}},
        // Cursor keys, normal and application mode.
        {"up", "\x1b[A", {ext(0x48)}},
        {"down", "\x1b[B", {ext(0x50)}},
        {"right", "\x1b[C", {ext(0x4D)}},
        {"left", "\x1b[D", {ext(0x4B)}},
        {"home_csi", "\x1b[H", {ext(0x47)}},
        {"end_csi", "\x1b[F", {ext(0x4F)}},
        {"up_ss3", "\x1bOA", {ext(0x48)}},
        {"home_ss3", "\x1bOH", {ext(0x47)}},
        {"end_ss3", "\x1bOF", {ext(0x4F)}},
        // The editing keys.
        {"home_vt", "\x1b[1~", {ext(0x47)}},
        {"insert", "\x1b[2~", {ext(0x52)}},
        {"delete", "\x1b[3~", {ext(0x53)}},
        {"end_vt", "\x1b[4~", {ext(0x4F)}},
        {"page_up", "\x1b[5~", {ext(0x49)}},
        {"page_down", "\x1b[6~", {ext(0x51)}},
        {"home_rxvt", "\x1b[7~", {ext(0x47)}},
        {"end_rxvt", "\x1b[8~", {ext(0x4F)}},
        // Function keys in their several forms.
        {"f1_ss3", "\x1bOP", {ext(0x3B)}},
        {"f2_ss3", "\x1bOQ", {ext(0x3C)}},
        {"f3_ss3", "\x1bOR", {ext(0x3D)}},
        {"f4_ss3", "\x1bOS", {ext(0x3E)}},
        {"f1_vt", "\x1b[11~", {ext(0x3B)}},
        {"f4_vt", "\x1b[14~", {ext(0x3E)}},
        {"f5", "\x1b[15~", {ext(0x3F)}},
        {"f6", "\x1b[17~", {ext(0x40)}},
        {"f7", "\x1b[18~", {ext(0x41)}},
        {"f8", "\x1b[19~", {ext(0x42)}},
        {"f9", "\x1b[20~", {ext(0x43)}},
        {"f10", "\x1b[21~", {ext(0x44)}},
        {"f11", "\x1b[23~", {ext(0x85)}},
        {"f12", "\x1b[24~", {ext(0x86)}},
        {"f1_linux_console", "\x1b[[A", {ext(0x3B)}},
        {"f5_linux_console", "\x1b[[E", {ext(0x3F)}},
        // Shift+F3 to Shift+F10 on rxvt and the Linux console: the numbers
        // after F12's, one for each key.
        {"shift_f3_as_25", "\x1b[25~", {ext(0x56)}},
        {"shift_f4_as_26", "\x1b[26~", {ext(0x57)}},
        {"shift_f5_as_28", "\x1b[28~", {ext(0x58)}},
        {"shift_f6_as_29", "\x1b[29~", {ext(0x59)}},
        {"shift_f7_as_31", "\x1b[31~", {ext(0x5A)}},
        {"shift_f8_as_32", "\x1b[32~", {ext(0x5B)}},
        {"shift_f9_as_33", "\x1b[33~", {ext(0x5C)}},
        {"shift_f10_as_34", "\x1b[34~", {ext(0x5D)}},
        {"ctrl_shift_f3_rxvt", "\x1b[25^", {ext(0x60)}},
        {"no_key_between_f12_and_its_shifted_numbers", "\x1b[27~\x1b[30~", {}},
        // Modifiers: xterm's parameter 2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt.
        {"shift_f1", "\x1b[1;2P", {ext(0x54)}},
        {"ctrl_f1", "\x1b[1;5P", {ext(0x5E)}},
        {"alt_f1", "\x1b[1;3P", {ext(0x68)}},
        {"shift_f1_ss3_digit", "\x1bO2P", {ext(0x54)}},
        {"shift_f5", "\x1b[15;2~", {ext(0x58)}},
        {"ctrl_f10", "\x1b[21;5~", {ext(0x67)}},
        {"alt_f10", "\x1b[21;3~", {ext(0x71)}},
        {"shift_f11", "\x1b[23;2~", {ext(0x87)}},
        {"shift_f12", "\x1b[24;2~", {ext(0x88)}},
        {"ctrl_f11", "\x1b[23;5~", {ext(0x89)}},
        {"ctrl_f12", "\x1b[24;5~", {ext(0x8A)}},
        {"alt_f11", "\x1b[23;3~", {ext(0x8B)}},
        {"alt_f12", "\x1b[24;3~", {ext(0x8C)}},
        {"shift_up_is_up", "\x1b[1;2A", {ext(0x48)}},
        {"ctrl_up", "\x1b[1;5A", {ext(0x8D)}},
        {"ctrl_down", "\x1b[1;5B", {ext(0x91)}},
        {"ctrl_right", "\x1b[1;5C", {ext(0x74)}},
        {"ctrl_left", "\x1b[1;5D", {ext(0x73)}},
        {"ctrl_home", "\x1b[1;5H", {ext(0x77)}},
        {"ctrl_end", "\x1b[1;5F", {ext(0x75)}},
        {"ctrl_page_up", "\x1b[5;5~", {ext(0x84)}},
        {"ctrl_page_down", "\x1b[6;5~", {ext(0x76)}},
        {"ctrl_insert", "\x1b[2;5~", {ext(0x92)}},
        {"ctrl_delete", "\x1b[3;5~", {ext(0x93)}},
        {"alt_up", "\x1b[1;3A", {ext(0x98)}},
        {"alt_down", "\x1b[1;3B", {ext(0xA0)}},
        {"alt_left", "\x1b[1;3D", {ext(0x9B)}},
        {"alt_right", "\x1b[1;3C", {ext(0x9D)}},
        {"alt_home", "\x1b[1;3H", {ext(0x97)}},
        {"alt_end", "\x1b[1;3F", {ext(0x9F)}},
        {"alt_page_up", "\x1b[5;3~", {ext(0x99)}},
        {"alt_page_down", "\x1b[6;3~", {ext(0xA1)}},
        {"alt_insert", "\x1b[2;3~", {ext(0xA2)}},
        {"alt_delete", "\x1b[3;3~", {ext(0xA3)}},
        {"alt_before_ctrl", "\x1b[1;7P", {ext(0x68)}},
        {"ctrl_before_shift", "\x1b[1;6P", {ext(0x5E)}},
        {"meta_counts_as_alt", "\x1b[1;9A", {ext(0x98)}},
        {"rxvt_shift_marker", "\x1b[5$", {ext(0x49)}},
        {"rxvt_ctrl_marker", "\x1b[5^", {ext(0x84)}},
        {"rxvt_ctrl_shift_marker", "\x1b[3@", {ext(0x93)}},
        // Tab with modifiers.
        {"shift_tab", "\x1b[Z", {ext(0x0F)}},
        {"ctrl_tab_modified", "\x1b[1;5Z", {ext(0x94)}},
        // Alt as Escape and a key.
        {"alt_a", "\x1b" "a", {ext(0x1E)}},
        {"alt_shift_a", "\x1b" "A", {ext(0x1E)}},
        {"alt_q", "\x1bq", {ext(0x10)}},
        {"alt_m", "\x1bm", {ext(0x32)}},
        {"alt_1", "\x1b" "1", {ext(0x78)}},
        {"alt_0", "\x1b" "0", {ext(0x81)}},
        {"alt_minus", "\x1b-", {ext(0x82)}},
        {"alt_space", "\x1b ", {ch(' ')}},
        {"alt_enter", "\x1b\r", {ext(0x1C)}},
        {"alt_backspace", "\x1b\x7f", {ext(0x0E)}},
        {"alt_open_bracket_alone", "\x1b[", {ext(0x1A)}},
        {"alt_o_alone", "\x1bO", {ext(0x18)}},
        {"escape_then_unmapped_byte", "\x1b!", {ch(27), ch('!')}},
        {"escape_underscore_alone", "\x1b_", {ch(27), ch('_')}},
        {"escape_caret_alone", "\x1b^", {ch(27), ch('^')}},
        {"alt_shift_p_alone", "\x1bP", {ext(0x19)}},
        {"alt_close_bracket_alone", "\x1b]", {ext(0x1B)}},
        {"alt_shift_x_alone", "\x1bX", {ext(0x2D)}},
        {"alt_shift_p_held_down", "\x1bP\x1bP\x1bP", {ext(0x19), ext(0x19), ext(0x19)}},
        {"alt_close_bracket_then_cursor_key", "\x1b]\x1b[A", {ext(0x1B), ext(0x48)}},
        {"escape_then_control", "\x1b\x03", {ch(27), ch(3)}},
        // The keypad in application mode.
        {"keypad_enter", "\x1bOM", {ch(13)}},
        {"keypad_plus", "\x1bOk", {ch('+')}},
        {"keypad_seven", "\x1bOw", {ch('7')}},
        // UTF-8 characters that code page 437 has, and those it has not ('?').
        {"e_acute", "\xc3\xa9", {ch(130)}},
        {"pound_sign", "\xc2\xa3", {ch(156)}},
        {"shaded_block", "\xe2\x96\x92", {ch(177)}},
        {"no_break_space", "\xc2\xa0", {ch(255)}},
        {"euro_sign_not_in_set", "\xe2\x82\xac", {ch('?')}},
        {"emoji_not_in_set", "\xf0\x9f\x98\x80", {ch('?')}},
        {"smiley_not_typed_as_control", "\xe2\x98\xba", {ch('?')}},
        // What is not a key.
        {"focus_in_report", "\x1b[I", {}},
        {"mouse_report", "\x1b[<0;10;5M", {}},
        {"device_attributes_report", "\x1b[?1;2c", {}},
        {"unknown_tilde_number", "\x1b[99~", {}},
        {"keypad_centre", "\x1b[E", {}},
        {"huge_parameter", "\x1b[99999999999999~", {}},
        {"truncated_sequence_dropped", "\x1b[1;", {}},
        {"x10_mouse_report", "\x1b[M !!k", {ch('k')}},
        {"x10_mouse_report_of_any_bytes", "\x1b[M\x1b\xc3\x7fk", {ch('k')}},
        {"x10_mouse_report_cut_short", "\x1b[M !", {}},
        // The strings a terminal sends, whole, and the key after them.
        {"dcs_version_answer", "\x1bP>|xterm(388)\x1b\\k", {ch('k')}},
        {"dcs_ended_by_bel", "\x1bP1$r0m\ak", {ch('k')}},
        {"osc_colour_answer", "\x1b]11;rgb:0000/0000/0000\x1b\\k", {ch('k')}},
        {"osc_ended_by_bel", "\x1b]0;title\ak", {ch('k')}},
        {"sos_string", "\x1bXstart of string\x1b\\k", {ch('k')}},
        {"pm_string", "\x1b^privacy message\x1b\\k", {ch('k')}},
        {"empty_dcs", "\x1bP\x1b\\k", {ch('k')}},
        {"dcs_cancelled", "\x1bPq#0;2;0;0;0\x18k", {ch('k')}},
        {"dcs_cut_by_cursor_key", "\x1bPq#0\x1b[A", {ext(0x48)}},
        {"dcs_cut_short_flushed", "\x1bP>|xterm", {}},
        // Bytes that are not UTF-8 (a terminal in another set): each one key
        // press, its code the byte itself.
        {"truncated_utf8_each_byte", "\xe2\x96", {ch(0xE2), ch(0x96)}},
        {"stray_continuation_byte", "\x80" "a", {ch(0x80), ch('a')}},
        {"invalid_lead_bytes", "\xc0\xc1\xf5\xff" "b", {ch(0xC0), ch(0xC1), ch(0xF5), ch(0xFF), ch('b')}},
        // 0xC0 and 0xC1 would lead two-byte forms of ASCII ("/" as C0 AF).
        {"overlong_slash_c0", "\xc0\xaf", {ch(0xC0), ch(0xAF)}},
        {"overlong_delete_c1", "\xc1\xbf", {ch(0xC1), ch(0xBF)}},
        {"overlong_form", "\xe0\x80\xaf" "c", {ch(0xE0), ch(0x80), ch(0xAF), ch('c')}},
        {"surrogate", "\xed\xa0\x80" "d", {ch(0xED), ch(0xA0), ch(0x80), ch('d')}},
        {"utf8_cut_by_ascii", "\xc3" "e", {ch(0xC3), ch('e')}},
        {"latin1_e_acute_alone", "\xe9", {ch(0xE9)}},
        {"latin1_e_acute_then_letter", "\xe9" "t\xe9", {ch(0xE9), ch('t'), ch(0xE9)}},
        {"lone_ff_and_80", "\xff\x80", {ch(0xFF), ch(0x80)}},
        {"bad_byte_before_escape_sequence", "\xe9\x1b[A", {ch(0xE9), ext(0x48)}},
        {"sequence_cut_by_escape", "\x1b[1\x1b[A", {ext(0x48)}},
        {"sequence_cut_by_control", "\x1b[1\x03", {ch(3)}},
        // The kitty keyboard protocol: CSI code ; modifiers u.
        {"kitty_a", "\x1b[97u", {ch('a')}},
        {"kitty_enter", "\x1b[13u", {ch(13)}},
        {"kitty_escape", "\x1b[27u", {ch(27)}},
        {"kitty_ctrl_a", "\x1b[97;5u", {ch(1)}},
        {"kitty_shift_a", "\x1b[97;2u", {ch('A')}},
        {"kitty_alt_a", "\x1b[97;3u", {ext(0x1E)}},
        {"kitty_alt_escape", "\x1b[27;3u", {ext(0x01)}},
        {"kitty_tab", "\x1b[9u", {ch(9)}},
        {"kitty_shift_tab", "\x1b[9;2u", {ext(0x0F)}},
        {"kitty_backspace", "\x1b[127u", {ch(8)}},
        {"kitty_ctrl_enter", "\x1b[13;5u", {ch(10)}},
        {"kitty_e_acute", "\x1b[233u", {ch(130)}},
        {"kitty_caps_lock_counts_not", "\x1b[97;65u", {ch('a')}},
        {"kitty_alternate_keys", "\x1b[97:65;2u", {ch('A')}},
        {"kitty_press_event", "\x1b[97;1:1u", {ch('a')}},
        {"kitty_repeat_event", "\x1b[97;1:2u", {ch('a')}},
        {"kitty_release_event_no_key", "\x1b[97;1:3u", {}},
        {"kitty_release_of_escape_no_key", "\x1b[27;1:3u", {}},
        {"kitty_keypad_seven", "\x1b[57406u", {ch('7')}},
        {"kitty_keypad_enter", "\x1b[57414u", {ch(13)}},
        {"kitty_left_shift_alone_no_key", "\x1b[57441u", {}},
        {"kitty_media_key_no_key", "\x1b[57428u", {}},
        {"kitty_code_past_unicode_no_key", "\x1b[99999999u", {}},
        {"kitty_flags_answer_no_key", "\x1b[?1u", {}},
        // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~.
        {"modify_other_ctrl_a", "\x1b[27;5;97~", {ch(1)}},
        {"modify_other_shift_enter", "\x1b[27;2;13~", {ch(13)}},
        {"modify_other_ctrl_enter", "\x1b[27;5;13~", {ch(10)}},
        {"modify_other_alt_x", "\x1b[27;3;120~", {ext(0x2D)}},
        {"modify_other_shift_escape", "\x1b[27;2;27~", {ch(27)}},
        {"modify_other_ctrl_digit_is_the_digit", "\x1b[27;5;49~", {ch('1')}},
        // Escape before a key's sequence: rxvt's Alt with that key.
        {"rxvt_alt_up", "\x1b\x1b[A", {ext(0x98)}},
        {"rxvt_alt_f1", "\x1b\x1b[11~", {ext(0x68)}},
        {"rxvt_alt_delete", "\x1b\x1b[3~", {ext(0xA3)}},
        {"rxvt_alt_down_ss3", "\x1b\x1bOB", {ext(0xA0)}},
        {"escape_then_report", "\x1b\x1b[?1;2c", {ch(27)}},
        {"escape_then_alt_bracket", "\x1b\x1b[", {ch(27), ext(0x1A)}},
        {"escape_then_alt_a", "\x1b\x1b" "a", {ch(27), ext(0x1E)}},
        // A cursor-position report is F3 only where xterm's modified F3 can be it.
        {"shift_f3_csi", "\x1b[1;2R", {ext(0x56)}},
        {"ctrl_f3_csi", "\x1b[1;5R", {ext(0x60)}},
        {"cursor_report_row_24", "\x1b[24;80R", {}},
        {"cursor_report_row_2", "\x1b[2;2R", {}},
        {"cursor_report_row_1_far_column", "\x1b[1;80R", {}},
        // Mode reports (DECRPM) are no rxvt Shift keys and leave no 'y'.
        {"private_mode_report", "\x1b[?25;1$y", {}},
        {"ansi_mode_report", "\x1b[2;2$y", {}},
        {"rxvt_shift_insert_then_y", "\x1b[2$y", {ext(0x52), ch('y')}},
        // Keys in a row.
        {"keys_in_a_row", "a\x1b[Ab\x1bOPc\xc3\xa9", {ch('a'), ext(0x48), ch('b'), ext(0x3B), ch('c'), ch(130)}},
    };
    return cases;
}

// Has no members of its own; it only ties the table's rows to the two tests below, so each row
// runs once in each of them.
class KeyParserTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyParserTable, GivesThePcKeys) {
    const KeyCase& c = GetParam();
    // The vectors are compared whole, so an extra press, a missing one or a wrong order fails just
    // as a wrong code does.
    EXPECT_EQ(parse(c.bytes, false), c.keys);
}

// A read from a terminal may end in the middle of a sequence or a character, so the keys must not
// depend on where the input is cut. The expected list is the same one as for whole input.
TEST_P(KeyParserTable, GivesTheSameKeysWhenTheBytesComeOneByOne) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(parse(c.bytes, true), c.keys);
}

// The lambda names each test after its row instead of its index, which lets one row be picked with
// a test filter and keeps names stable when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Cases, KeyParserTable, ::testing::ValuesIn(key_cases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Escape is both a key and the start of other keys' sequences, so the parser cannot decide on the
// byte alone. pending() tells the caller that something is held, and flush is how the caller says
// that the wait is over.
TEST(KeyParser, HoldsAnEscapeUntilFlushed) {
    KeySequenceParser parser;
    std::vector<KeyPress> keys;
    const std::uint8_t escape = 0x1B;
    parser.feed({&escape, 1}, keys);
    // A press given already here would make every cursor key begin with a false Escape.
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(parser.pending());
    parser.flush(keys);
    EXPECT_EQ(keys, (std::vector<KeyPress>{ch(27)}));
    EXPECT_FALSE(parser.pending());
}

// The reverse of the test above: parse flushes every time, so it could not show a key that comes
// out late. Here the final '~' must complete number 21 as F10, 0x44, and the x after it must come
// out in the same call, with nothing left pending.
TEST(KeyParser, CompletesASequenceWithoutAFlush) {
    KeySequenceParser parser;
    std::vector<KeyPress> keys;
    const std::string bytes = "\x1b[21~x";
    parser.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, keys);
    EXPECT_EQ(keys, (std::vector<KeyPress>{ext(0x44), ch('x')}));
    EXPECT_FALSE(parser.pending());
}

// One control sequence is one key press at most, however long: an overlong
// sequence is no key press, and none of its bytes is read as a key.
std::string numbered_parameters(int count) {
    // Builds "1;2;3" for a count of 3, and an empty string for zero or less. As a key's parameters
    // the first two always read as 1, Home, and 2, Shift; Shift leaves a cursor key's scan code as
    // it is, so the expected press is 0x47.
    std::string p;
    // The separator goes before each number but the first, so no empty parameter stands at either
    // end. A count of 30 gives 80 characters, a count of 70 gives 200.
    for (int i = 1; i <= count; ++i) p += (i > 1 ? ";" : "") + std::to_string(i);
    return p;
}

// The same three parts as KeyCase, with keys again meaning everything after the final flush; the
// bytes are mostly put together from repeated pieces.
struct LongCase {
    const char* name;
    std::string bytes;
    std::vector<KeyPress> keys;
};
// An overload for this type, needed for the same reason as the one for KeyCase.
void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class KeyParserLongSequences : public ::testing::TestWithParam<LongCase> {};

// Both ways of feeding matter here: when the bytes come singly, the parser must still know, many
// calls later, that it is discarding a sequence, or the tail would be typed as keys.
TEST_P(KeyParserLongSequences, AreOneKeyPressAtMost) {
    const LongCase& c = GetParam();
    EXPECT_EQ(parse(c.bytes, false), c.keys);
    EXPECT_EQ(parse(c.bytes, true), c.keys);
}

// Most rows put a key after the long part, which proves that the parser found the end and went on.
// After 200 fives and 'A' nothing may come out, yet the following "\x1b[B" must be Down, 0x50.
// Strings end at BEL or at Escape and a backslash; Escape followed by '[' cuts them off and starts
// a new key. In the row with 31 semicolons only the leading 3 counts, which is Delete, 0x53.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyParserLongSequences,
    ::testing::ValuesIn(std::vector<LongCase>{
        // 93 bytes: Shift+Home with parameters to spare, one key press.
        {"thirty_parameters_93_bytes", "\x1b[" + numbered_parameters(30) + "~z", {ext(0x47), ch('z')}},
        // 255 bytes: overlong, so no key press, and the next key still counts.
        {"seventy_parameters", "\x1b[" + numbered_parameters(70) + "~z", {ch('z')}},
        // 32 parameters but short enough to read: only the first ones count.
        {"thirty_two_empty_parameters_read_as_delete", "\x1b[3" + std::string(31, ';') + "~", {ext(0x53)}},
        {"sixty_two_digits", "\x1b[" + std::string(62, '1') + "~z", {ch('z')}},
        {"overlong_then_cursor_key", "\x1b[" + std::string(200, '5') + "A\x1b[B", {ext(0x50)}},
        {"overlong_ss3", "\x1bO" + std::string(150, '2') + "Pq", {ch('q')}},
        {"overlong_cut_by_escape", "\x1b[" + std::string(120, '7') + "\x1b[A", {ext(0x48)}},
        {"overlong_cut_by_control", "\x1b[" + std::string(120, '7') + "\r", {ch(13)}},
        {"overlong_string", "\x1b_G" + std::string(300, 'a') + "\x1b\\x", {ch('x')}},
        {"overlong_string_ended_by_bel", "\x1b_" + std::string(300, 'a') + "\ay", {ch('y')}},
        {"overlong_dcs", "\x1bP" + std::string(300, 'a') + "\x1b\\x", {ch('x')}},
        {"overlong_osc", "\x1b]" + std::string(300, 'a') + "\ax", {ch('x')}},
        {"overlong_sos", "\x1bX" + std::string(300, 'a') + "\x1b\\x", {ch('x')}},
        {"string_is_no_key", "\x1b_Gi=31;OK\x1b\\k", {ch('k')}},
        {"string_cut_by_escape_sequence", "\x1b_Gi=31\x1b[A", {ext(0x48)}},
        {"overlong_string_cut_by_escape_sequence", "\x1b_" + std::string(300, 'a') + "\x1b[A", {ext(0x48)}},
        {"unterminated_string_flushed", "\x1b_Gi=31;OK", {}},
        {"cell_size_report", "\x1b[6;16;8t", {}},
        {"sixel_geometry_report", "\x1b[?2;0;1000;1000S", {}},
        {"long_device_attributes", "\x1b[?65;1;2;3;4;6;8;9;15;16;17;18;21;22;28;29c", {}},
    }),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

// Collects the terminal's answers while feeding the input in pieces of the given size. The piece
// must be at least 1, since the loop advances by it and would not end with zero.
std::vector<std::string> reports_of(const std::string& bytes, std::size_t piece) {
    KeySequenceParser parser;
    std::vector<KeyPress> keys;
    std::vector<std::string> reports;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        // The last piece may be shorter than the rest: the 56 bytes of the test below in pieces of
        // 5 leave one byte at index 55, and the minimum keeps the view from running past the
        // string.
        parser.feed({data + i, std::min(piece, bytes.size() - i)}, keys, &reports);
    }
    parser.flush(keys, &reports);
    // The expected keys are fixed here, so this helper fits only input whose keys are exactly an
    // 'a' and then Up.
    EXPECT_EQ(keys, (std::vector<KeyPress>{ch('a'), ext(0x48)}));
    return reports;
}

// Answers and keys are mixed in one stream and must be sorted into two lists, each in order of
// arrival. An answer has to come out as its full bytes, from its Escape to its end, even when it
// was gathered over many feeds.
TEST(KeyParser, HandsOutTheTerminalsAnswersWholeBetweenKeysAndInAnyPieces) {
    const std::string answers = "\x1b[4;480;640t\x1b_Gi=31;OK\x1b\\" "a\x1b[?2;0;1000;1000S\x1b[A\x1b[?62;4;22c";
    // Up's "\x1b[A" is missing on purpose: it has the form of a control sequence like the answers
    // around it, but it is a key and must not be handed out twice.
    const std::vector<std::string> expected{"\x1b[4;480;640t", "\x1b_Gi=31;OK\x1b\\", "\x1b[?2;0;1000;1000S",
                                            "\x1b[?62;4;22c"};
    // Sizes 1, 2 and 5 cut the answers at different places, and the last size feeds everything at
    // once. The numbers are spelled as std::size_t because a braced list in a range-for needs a
    // single element type.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, answers.size()}) {
        EXPECT_EQ(reports_of(answers, piece), expected) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace torveld::tty
