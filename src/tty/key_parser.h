// Turns the bytes a terminal sends for key presses into PC key presses: the
// escape sequences of function and cursor keys (xterm, VT220, rxvt and Linux
// console forms, with their Shift, Alt and Ctrl modifiers) become code 0 and
// the PC scan code; ordinary characters become their code, UTF-8 characters
// their code page 437 code. Pure: bytes in, key presses out, no terminal.
//
// What becomes what:
//   - Enter 13, Tab 9, Backspace 8 (the DEL byte 127 too), Escape 27, Ctrl+a
//     letter its control code (Ctrl+C is 3), Ctrl+Space and Ctrl+@ code 0
//     with scan code 3, as on the PC.
//   - F1-F12, the cursor keys, Home, End, Page Up, Page Down, Insert and
//     Delete: code 0 and the PC's scan code for the key with its modifiers.
//     Where several modifiers are held, Alt counts before Ctrl before Shift,
//     as on the PC; Shift on a cursor key gives the plain key, as on the PC.
//     Shift+Tab, Ctrl+Tab and Alt+Tab are extended keys too.
//   - Escape followed at once by a letter, a digit, Space, Enter, Backspace,
//     Tab or one of the keys - = [ ] ; ' ` , . / and backslash is that key
//     with Alt (how terminals send Alt).
//   - A UTF-8 character beyond ASCII is its code page 437 code (é is 130),
//     or '?' when the character set has none (charset::cp437_key_code).
//   - A byte that is not part of a well-formed UTF-8 character (0x80, 0xFF,
//     a lone 0xE9 from a Latin-1 terminal) is one key press of its own, its
//     code the byte itself: every key a person presses ends a pause.
//   - In a terminal whose character set is not UTF-8 (KeyCharacterSet), each
//     byte from 0x80 up is one key press, its code page 437 code given by the
//     set's table (é, 0xE9 in ISO-8859-1, is 130); in a multi-byte set each
//     character is one key press, however many bytes it takes (one to four
//     in GB18030), a byte that begins none one of its own.
//   - The kitty keyboard protocol's CSI code ; modifiers u and xterm's
//     modifyOtherKeys CSI 27 ; modifiers ; code ~ are the key of that
//     character code with its modifiers (CSI 27 u is Escape, CSI 97 ; 5 u
//     Ctrl+A); a key's release (kitty's event type 3) is no key press.
//   - Escape before a whole key sequence (rxvt's Alt+Up, ESC ESC [ A) is that
//     key with Alt, one key press.
//   - Sequences that are not keys (a terminal's answers and reports, mouse
//     reports in any form, focus, keys the PC keyboard lacks) are no key
//     press: a cursor-position report (CSI row ; column R) is F3 only where it
//     can be a modified F3 (row 1, a column that is a modifier, 2 to 16), and
//     a mode report (DECRPM, CSI ... $ y) is no rxvt Shift key. Nor are the
//     strings a terminal sends (DCS ESC P, SOS ESC X, OSC
//     ESC ], PM ESC ^ and APC ESC _, each to ST or BEL), whole: only an
//     introducer that nothing follows before the flush is a key (Alt+P,
//     Alt+]). The parser can hand out the terminal's answers (see feed).
//   - Shift+F3 to Shift+F10 as rxvt and the Linux console send them (CSI 25 ~
//     to CSI 34 ~) are those keys.
//   - One control sequence is one key press at most, however long: only its
//     first 16 parameters are read, and a sequence longer than
//     max_sequence_bytes is no key press at all. Its bytes are skipped to its
//     end (the final byte of a control sequence, the terminator of a string),
//     so that none of them is read as a key of its own.
// A lone Escape cannot be told from the start of a sequence until time has
// passed: the caller flushes the parser when nothing followed for a while
// (timed_key_parser.h says how long).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/key_queue.h"

namespace torveld::tty {

using platform::KeyPress;

// One character at the front of some bytes in a multi-byte set: its length
// in bytes (0 when more bytes are needed to tell) and its key code, or no
// code when the front byte begins no character of the set.
struct KeyCharacter {
    std::size_t length = 0;
    std::optional<std::uint8_t> code;
};

// How the bytes from 0x80 up are read: by multi_byte where it is given (a
// set that writes characters in several bytes, such as GB18030, Shift JIS,
// EUC-JP, EUC-KR and BIG5), else as a single-byte set whose byte b is the
// key code single_byte[b - 0x80], else as UTF-8.
struct KeyCharacterSet {
    std::optional<std::array<std::uint8_t, 128>> single_byte;
    std::function<KeyCharacter(std::span<const std::uint8_t>)> multi_byte;
};

class KeySequenceParser {
public:
    // Room for the longest key sequence and for the terminal's longest answer
    // the back end asks for (its device attributes).
    static constexpr std::size_t max_sequence_bytes = 96;

    // What is left of an overlong sequence that is being skipped.
    enum class Skipping { none, control_sequence, string, string_after_escape };

    KeySequenceParser() = default;
    explicit KeySequenceParser(const KeyCharacterSet& set) : set_(set) {}

    // Decodes the bytes in order; every key press they complete is appended
    // to keys, and, when reports is given, every complete control sequence
    // or string that is no key (ESC [ ..., and the strings such as
    // ESC _ ... ESC \), as its bytes, to reports. Bytes that may begin a
    // longer sequence are held.
    void feed(std::span<const std::uint8_t> bytes, std::vector<KeyPress>& keys,
              std::vector<std::string>* reports = nullptr);

    // Whether bytes are held (or skipped) that may still be part of a sequence.
    [[nodiscard]] bool pending() const { return held_ > 0 || skipping_ != Skipping::none; }

    // Whether more than a lone Escape is held or skipped: the start of a
    // longer sequence, such as a terminal's answer.
    [[nodiscard]] bool holds_sequence() const { return held_ > 1 || skipping_ != Skipping::none; }

    // Whether what is held may be the start of a terminal's answer: a control
    // sequence or string begun (ESC [, ESC P, ESC _, ESC ]) or being
    // skipped. A lone Escape, Escape Escape and ESC O begin no answer.
    [[nodiscard]] bool may_hold_answer() const;

    // Decides what the held bytes mean, taking it that nothing follows them:
    // a lone Escape is the Escape key, Escape and one byte may be an Alt key,
    // a sequence cut short is dropped.
    void flush(std::vector<KeyPress>& keys, std::vector<std::string>* reports = nullptr);

private:
    struct Output {
        std::vector<KeyPress>& keys;
        std::vector<std::string>* reports;
    };
    void decode_held(bool final, Output out);

    KeyCharacterSet set_;
    std::array<std::uint8_t, max_sequence_bytes> held_bytes_{};
    std::size_t held_ = 0;
    Skipping skipping_ = Skipping::none;
};

}  // namespace torveld::tty
