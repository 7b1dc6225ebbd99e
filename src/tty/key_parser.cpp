#include "tty/key_parser.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "pc/charset/cp437.h"
#include "pc/keys/pc_keys.h"

namespace torveld::tty {

namespace {

constexpr std::uint8_t escape = 0x1B;

using keys::PcKey;

// The modifier bits of xterm's modifier parameter (the parameter less one).
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;

// Meta counts as Alt.
std::optional<KeyPress> pc_key(PcKey key, int modifiers) {
    return keys::named_key_press(key, {.shift = (modifiers & shift_bit) != 0,
                                       .ctrl = (modifiers & ctrl_bit) != 0,
                                       .alt = (modifiers & (alt_bit | meta_bit)) != 0});
}

// The PC's Alt combination of a byte that follows Escape, if it has one.
std::optional<KeyPress> alt_key(std::uint8_t byte) {
    switch (byte) {
        case 13: return pc_key(PcKey::enter, alt_bit);
        case 8:
        case 127: return pc_key(PcKey::backspace, alt_bit);
        case 9: return pc_key(PcKey::tab, alt_bit);
        default: return byte < 0x80 ? keys::alt_character_press(static_cast<char>(byte)) : std::nullopt;
    }
}

// A byte that is a key by itself.
std::optional<KeyPress> single_byte_key(std::uint8_t byte) {
    if (byte == 0) return keys::ctrl_character_press('2');  // Ctrl+Space or Ctrl+@: Ctrl+2 on the PC
    if (byte == 127) return pc_key(PcKey::backspace, 0);    // the Backspace key of most terminals
    return KeyPress{byte, 0};
}

// The outcome of decoding the front of the held bytes.
struct Decoded {
    std::size_t consumed = 0;  // 0: more bytes are needed
    std::optional<KeyPress> key;
    // A complete control sequence or string that is no key: a terminal's
    // answer or report, handed out whole.
    bool report = false;
};

Decoded report_of(std::size_t consumed) { return {consumed, std::nullopt, true}; }

constexpr Decoded need_more{};

// The numeric parameters of a control sequence; an empty one reads as 0.
// Sub-parameters (after ':') are skipped. Huge numbers saturate, and only the
// first max_parameters count: no key has more than two.
// Past any Unicode character, which the kitty keyboard protocol's codes are.
constexpr int max_parameter = 9'999'999;

std::vector<int> parse_parameters(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t max_parameters = 16;
    std::vector<int> values{0};
    bool in_sub_parameter = false;
    for (const std::uint8_t b : bytes) {
        if (b == ';') {
            if (values.size() == max_parameters) break;
            values.push_back(0);
            in_sub_parameter = false;
        } else if (b == ':') {
            in_sub_parameter = true;
        } else if (b >= '0' && b <= '9' && !in_sub_parameter) {
            values.back() = std::min(values.back() * 10 + (b - '0'), max_parameter);
        }
    }
    return values;
}

// The key a "CSI number ~" sequence names, with the modifiers its number
// implies: rxvt and the Linux console send Shift+F3 to Shift+F10 as the
// numbers after F12's (their F13 to F20).
struct TildeKey {
    PcKey key;
    int modifiers = 0;
};

std::optional<TildeKey> tilde_key(int number) {
    switch (number) {
        case 1:
        case 7: return TildeKey{PcKey::home};
        case 2: return TildeKey{PcKey::insert};
        case 3: return TildeKey{PcKey::del};
        case 4:
        case 8: return TildeKey{PcKey::end};
        case 5: return TildeKey{PcKey::page_up};
        case 6: return TildeKey{PcKey::page_down};
        case 11: return TildeKey{PcKey::f1};
        case 12: return TildeKey{PcKey::f2};
        case 13: return TildeKey{PcKey::f3};
        case 14: return TildeKey{PcKey::f4};
        case 15: return TildeKey{PcKey::f5};
        case 17: return TildeKey{PcKey::f6};
        case 18: return TildeKey{PcKey::f7};
        case 19: return TildeKey{PcKey::f8};
        case 20: return TildeKey{PcKey::f9};
        case 21: return TildeKey{PcKey::f10};
        case 23: return TildeKey{PcKey::f11};
        case 24: return TildeKey{PcKey::f12};
        case 25: return TildeKey{PcKey::f3, shift_bit};
        case 26: return TildeKey{PcKey::f4, shift_bit};
        case 28: return TildeKey{PcKey::f5, shift_bit};
        case 29: return TildeKey{PcKey::f6, shift_bit};
        case 31: return TildeKey{PcKey::f7, shift_bit};
        case 32: return TildeKey{PcKey::f8, shift_bit};
        case 33: return TildeKey{PcKey::f9, shift_bit};
        case 34: return TildeKey{PcKey::f10, shift_bit};
        default: return std::nullopt;
    }
}

// The key a final byte names in both CSI and SS3 sequences.
std::optional<PcKey> letter_key(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return PcKey::up;
        case 'B': return PcKey::down;
        case 'C': return PcKey::right;
        case 'D': return PcKey::left;
        case 'H': return PcKey::home;
        case 'F': return PcKey::end;
        case 'P': return PcKey::f1;
        case 'Q': return PcKey::f2;
        case 'R': return PcKey::f3;
        case 'S': return PcKey::f4;
        default: return std::nullopt;
    }
}

int modifiers_of(int parameter) { return parameter >= 1 ? parameter - 1 : 0; }

// The key of a character code with modifiers, as the kitty keyboard protocol
// and xterm's modifyOtherKeys send it: Enter, Escape, Tab and Backspace are
// those keys; a character with Alt or Ctrl is the PC's combination where it
// has one, else the character; Shift with a letter is the capital (kitty
// sends the key's own, lower-case letter). Codes in Unicode's private use
// area are kitty's other keys: the keypad's are its characters and its Enter,
// the rest (media keys, a modifier alone) keys the PC keyboard lacks.
std::optional<KeyPress> coded_key(int code, int modifiers) {
    constexpr int keypad_zero = 57399;  // then 1 to 9, '.', '/', '*', '-', '+', Enter, '='
    constexpr std::string_view keypad_characters = "0123456789./*-+\r=";
    if (code >= keypad_zero && code < keypad_zero + static_cast<int>(keypad_characters.size())) {
        const char c = keypad_characters[static_cast<std::size_t>(code - keypad_zero)];
        if (c == '\r') return pc_key(PcKey::keypad_enter, modifiers);
        return KeyPress{static_cast<std::uint8_t>(c), 0};
    }
    switch (code) {
        case 13: return pc_key(PcKey::enter, modifiers);
        case 27: return pc_key(PcKey::escape, modifiers);
        case 9: return pc_key(PcKey::tab, modifiers);
        case 8:
        case 127: return pc_key(PcKey::backspace, modifiers);
        default: break;
    }
    if (code < 0x20) return KeyPress{static_cast<std::uint8_t>(code), 0};
    if ((code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return std::nullopt;
    if (code >= 0x7F) return KeyPress{charset::cp437_key_code(static_cast<char32_t>(code)), 0};
    char c = static_cast<char>(code);
    if ((modifiers & shift_bit) != 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((modifiers & (alt_bit | meta_bit)) != 0) {
        if (const auto alt = keys::alt_character_press(c)) return alt;
    } else if ((modifiers & ctrl_bit) != 0) {
        if (const auto ctrl = keys::ctrl_character_press(static_cast<char>(std::tolower(static_cast<unsigned char>(c))))) {
            return ctrl;
        }
    }
    return KeyPress{static_cast<std::uint8_t>(c), 0};
}

// Whether the sequence reports a key's release: the kitty keyboard
// protocol's event type 3, a sub-parameter of the modifiers (CSI 97;1:3u).
bool is_key_release(std::span<const std::uint8_t> parameters) {
    const auto semicolon = std::find(parameters.begin(), parameters.end(), ';');
    if (semicolon == parameters.end()) return false;
    const auto field_end = std::find(semicolon + 1, parameters.end(), ';');
    const auto colon = std::find(semicolon + 1, field_end, ':');
    return colon != field_end && colon + 2 == field_end && colon[1] == '3';
}

// Whether "CSI ... R" can be F3 with modifiers, as xterm sends it (CSI 1;2R
// is Shift+F3): row 1 and a modifier parameter. A cursor-position report at
// any other place (CSI 24;80R) is the terminal's answer.
bool can_be_f3(const std::vector<int>& p) {
    if (p[0] > 1 || p.size() > 2) return false;
    return p.size() == 1 || (p[1] >= 2 && p[1] <= 16);
}

// A control sequence's key; extra_modifiers are held besides its own (Alt,
// when an Escape came before the sequence).
std::optional<KeyPress> csi_key(std::span<const std::uint8_t> parameters, std::uint8_t final_byte,
                                int extra_modifiers) {
    // Private parameters mark reports (mouse, device attributes), not keys.
    if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') return std::nullopt;
    if (is_key_release(parameters)) return std::nullopt;
    const std::vector<int> p = parse_parameters(parameters);
    int modifiers = (p.size() >= 2 ? modifiers_of(p[1]) : 0) | extra_modifiers;
    if (final_byte == 'u') return coded_key(p[0], modifiers);
    if (final_byte == '~' && p[0] == 27 && p.size() >= 3) return coded_key(p[2], modifiers);
    if (final_byte == 'R' && !can_be_f3(p)) return std::nullopt;
    if (final_byte == 'Z') return pc_key(PcKey::tab, modifiers | shift_bit);
    if (const auto key = letter_key(final_byte)) return pc_key(*key, modifiers);
    // rxvt marks Shift, Ctrl and both with the final byte instead of a parameter.
    switch (final_byte) {
        case '~': break;
        case '$': modifiers |= shift_bit; break;
        case '^': modifiers |= ctrl_bit; break;
        case '@': modifiers |= ctrl_bit | shift_bit; break;
        default: return std::nullopt;
    }
    if (const auto key = tilde_key(p[0])) return pc_key(key->key, modifiers | key->modifiers);
    return std::nullopt;
}

std::optional<KeyPress> ss3_key(int modifiers, std::uint8_t final_byte) {
    if (const auto key = letter_key(final_byte)) return pc_key(*key, modifiers);
    // The numeric keypad in application mode.
    if (final_byte == 'M') return KeyPress{13, 0};
    if (final_byte == 'X') return KeyPress{'=', 0};
    static constexpr std::string_view keypad = "*+,-./0123456789";  // finals 'j' to 'y'
    if (final_byte >= 'j' && final_byte <= 'y') {
        return KeyPress{static_cast<std::uint8_t>(keypad[static_cast<std::size_t>(final_byte - 'j')]), 0};
    }
    return std::nullopt;
}

bool is_final_byte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Whether a control sequence's parameters are one plain number, as in rxvt's
// keys with a Shift marker (CSI 2 $ is Shift+Insert); a '$' after any other
// parameters is an intermediate byte (a mode report, CSI ? 25 ; 1 $ y).
bool one_plain_number(std::span<const std::uint8_t> parameters) {
    return !parameters.empty() && std::all_of(parameters.begin(), parameters.end(), [](std::uint8_t b) {
        return b >= '0' && b <= '9';
    });
}

// ESC [ ...: parameters, intermediates, a final byte. extra_modifiers are
// held besides the sequence's own.
Decoded decode_csi(std::span<const std::uint8_t> s, bool final, int extra_modifiers = 0) {
    if (s.size() == 2) return final ? Decoded{2, alt_key('[')} : need_more;
    if (s[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (s.size() == 3) return final ? Decoded{3, std::nullopt} : need_more;
        if (s[3] >= 'A' && s[3] <= 'E') {
            return {4, pc_key(static_cast<PcKey>(static_cast<int>(PcKey::f1) + (s[3] - 'A')), extra_modifiers)};
        }
        return {is_final_byte(s[3]) ? 4u : 3u, std::nullopt};
    }
    if (s[2] == 'M') {
        // An X10 mouse report: ESC [ M and three bytes of button and place,
        // which may be any bytes. No key, and none of its bytes is one.
        constexpr std::size_t mouse_report_bytes = 6;
        if (s.size() >= mouse_report_bytes) return {mouse_report_bytes, std::nullopt};
        return final ? Decoded{s.size(), std::nullopt} : need_more;
    }
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    const std::size_t parameters_end = i;
    const std::span<const std::uint8_t> parameters = s.subspan(2, parameters_end - 2);
    // '$' after one number is rxvt's Shift marker, which ends its sequences
    // like a final byte.
    const bool rxvt_shift = one_plain_number(parameters);
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && !(s[i] == '$' && rxvt_shift)) ++i;
    if (i == s.size()) return final ? Decoded{s.size(), std::nullopt} : need_more;
    if ((s[i] == '$' && rxvt_shift) || is_final_byte(s[i])) {
        const std::optional<KeyPress> key =
            i == parameters_end || s[i] == '$' ? csi_key(parameters, s[i], extra_modifiers) : std::nullopt;
        return key ? Decoded{i + 1, key} : report_of(i + 1);
    }
    // A byte that cannot stand in a sequence ends it; that byte is read afresh.
    return {i, std::nullopt};
}

// ESC O ...: an optional modifier digit and a final byte.
Decoded decode_ss3(std::span<const std::uint8_t> s, bool final, int extra_modifiers = 0) {
    if (s.size() == 2) return final ? Decoded{2, alt_key('O')} : need_more;
    std::size_t i = 2;
    int modifier_parameter = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        modifier_parameter = std::min(modifier_parameter * 10 + (s[i] - '0'), 9999);
        ++i;
    }
    if (i == s.size()) return final ? Decoded{s.size(), std::nullopt} : need_more;
    if (is_final_byte(s[i])) return {i + 1, ss3_key(modifiers_of(modifier_parameter) | extra_modifiers, s[i])};
    return {i, std::nullopt};
}

// Whether the byte after an Escape opens a string that runs to its
// terminator: DCS (ESC P), SOS (ESC X), OSC (ESC ]), PM (ESC ^) and APC
// (ESC _, which the kitty graphics protocol answers in).
bool opens_string(std::uint8_t byte) { return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_'; }

// An Escape and a string introducer with no string after them, as Alt+P or
// Alt+] send them: read as any Escape followed by a key.
Decoded lone_introducer(std::span<const std::uint8_t> s) {
    if (const auto key = alt_key(s[1])) return {2, key};
    return {1, KeyPress{escape, 0}};
}

// ESC, a string introducer, the string and ST (ESC \) or BEL: never a key.
// CAN or SUB cancel it; an Escape that starts something else ends it too,
// and is read afresh. An introducer followed at once by such an Escape began
// no string: it is a key that was typed (Alt+P held down sends ESC P ESC P ...).
Decoded decode_string(std::span<const std::uint8_t> s, bool final) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (s[i] == 0x07) return report_of(i + 1);
        if (s[i] == 0x18 || s[i] == 0x1A) return {i + 1, std::nullopt};
        if (s[i] != escape) continue;
        if (i + 1 == s.size()) break;
        if (s[i + 1] == '\\') return report_of(i + 2);
        return i == 2 ? lone_introducer(s) : Decoded{i, std::nullopt};
    }
    return final ? Decoded{s.size(), std::nullopt} : need_more;
}

// ESC ESC and a key's sequence: rxvt's Alt with that key (ESC ESC [ A is
// Alt+Up). Anything else after the two Escapes, and a sequence that is no
// key, leaves the first Escape the Escape key; the rest is read afresh.
Decoded decode_escape_before_sequence(std::span<const std::uint8_t> s, bool final) {
    const Decoded escape_alone{1, KeyPress{escape, 0}};
    if (s.size() == 2) return final ? escape_alone : need_more;
    if (s[2] != '[' && s[2] != 'O') return escape_alone;
    if (s.size() == 3) return final ? escape_alone : need_more;
    const Decoded key = s[2] == '[' ? decode_csi(s.subspan(1), final, alt_bit) : decode_ss3(s.subspan(1), final, alt_bit);
    if (key.consumed == 0) return need_more;
    if (!key.key) return escape_alone;
    return {key.consumed + 1, key.key};
}

Decoded decode_escape(std::span<const std::uint8_t> s, bool final) {
    const KeyPress escape_key{escape, 0};
    if (s.size() == 1) return final ? Decoded{1, escape_key} : need_more;
    if (s[1] == escape) return decode_escape_before_sequence(s, final);
    if (s[1] == '[') return decode_csi(s, final);
    if (opens_string(s[1])) {
        // Alone when the wait for the rest is over: the string they could
        // begin never came.
        if (s.size() == 2 && final) return lone_introducer(s);
        return decode_string(s, final);
    }
    if (s[1] == 'O') return decode_ss3(s, final);
    if (const auto key = alt_key(s[1])) return {2, key};
    // Escape followed by anything else is the Escape key; the next byte is read afresh.
    return {1, escape_key};
}

// A UTF-8 character. A byte that cannot begin or continue one, and the first
// byte of a character cut short, is a key press of its own with the byte as
// its code; the bytes after it are read afresh.
Decoded decode_utf8(std::span<const std::uint8_t> s, bool final) {
    const charset::Utf8Step step = charset::read_utf8(s);
    const Decoded own_byte{1, KeyPress{s[0], 0}};
    if (step.length == 0) return final ? own_byte : need_more;
    if (!step.character) return own_byte;
    return {step.length, KeyPress{charset::cp437_key_code(*step.character), 0}};
}

// A character of a multi-byte set, by the set's own reader; a byte that
// begins none is a key press of its own, as in UTF-8.
Decoded decode_multi_byte(std::span<const std::uint8_t> s, bool final, const KeyCharacterSet& set) {
    const Decoded own_byte{1, KeyPress{s[0], 0}};
    const KeyCharacter c = set.multi_byte(s);
    if (c.length == 0) return final ? own_byte : need_more;
    if (!c.code) return own_byte;
    return {c.length, KeyPress{*c.code, 0}};
}

Decoded decode(std::span<const std::uint8_t> s, bool final, const KeyCharacterSet& set) {
    if (s[0] == escape) return decode_escape(s, final);
    if (s[0] < 0x80) return {1, single_byte_key(s[0])};
    if (set.multi_byte) return decode_multi_byte(s, final, set);
    if (set.single_byte) return {1, KeyPress{(*set.single_byte)[s[0] - 0x80u], 0}};
    return decode_utf8(s, final);
}

// Whether a byte, met while the rest of an overlong sequence is skipped, ends
// that sequence; `consumed` tells whether the byte belongs to it.
bool ends_skipped(KeySequenceParser::Skipping skipping, std::uint8_t b, bool& consumed) {
    if (skipping == KeySequenceParser::Skipping::control_sequence) {
        // Parameters and intermediates go on; a final byte ends the sequence;
        // any other byte ends it too and is read afresh.
        if (b >= 0x20 && b <= 0x3F) return false;
        consumed = b >= 0x40 && b <= 0x7E;
        return true;
    }
    // After an Escape in a string: ESC \ ends it; anything else ends it too,
    // and is read afresh.
    if (skipping == KeySequenceParser::Skipping::string_after_escape) {
        consumed = b == '\\';
        return true;
    }
    // A string runs to BEL, CAN, SUB or an Escape (the terminator's first
    // byte, or the start of something new), which is read afresh.
    consumed = b != escape;
    return b == 0x07 || b == 0x18 || b == 0x1A || b == escape;
}

}  // namespace

void KeySequenceParser::decode_held(bool final, Output out) {
    while (held_ > 0) {
        const Decoded d = decode(std::span<const std::uint8_t>(held_bytes_.data(), held_), final, set_);
        if (d.consumed == 0) {
            // Longer than any key's sequence or any answer we read: the rest
            // of it is skipped as it comes, and the whole of it is no key.
            if (held_ == held_bytes_.size()) {
                const bool string = opens_string(held_bytes_[1]);
                skipping_ = !string                        ? Skipping::control_sequence
                            : held_bytes_[held_ - 1] == escape ? Skipping::string_after_escape
                                                               : Skipping::string;
                held_ = 0;
            }
            return;
        }
        if (d.key) out.keys.push_back(*d.key);
        if (d.report && out.reports != nullptr) {
            out.reports->emplace_back(reinterpret_cast<const char*>(held_bytes_.data()), d.consumed);
        }
        std::copy(held_bytes_.begin() + static_cast<std::ptrdiff_t>(d.consumed),
                  held_bytes_.begin() + static_cast<std::ptrdiff_t>(held_), held_bytes_.begin());
        held_ -= d.consumed;
    }
}

void KeySequenceParser::feed(std::span<const std::uint8_t> bytes, std::vector<KeyPress>& keys,
                             std::vector<std::string>* reports) {
    const Output out{keys, reports};
    for (const std::uint8_t b : bytes) {
        if (skipping_ != Skipping::none) {
            bool consumed = false;
            if (!ends_skipped(skipping_, b, consumed)) continue;
            // An Escape inside a skipped string may be its terminator.
            if (skipping_ == Skipping::string && b == escape) {
                skipping_ = Skipping::string_after_escape;
                continue;
            }
            const bool after_escape = skipping_ == Skipping::string_after_escape;
            skipping_ = Skipping::none;
            if (consumed) continue;
            // That Escape was no terminator but the start of what follows.
            if (after_escape) held_bytes_[held_++] = escape;
        }
        held_bytes_[held_++] = b;
        decode_held(false, out);
    }
}

bool KeySequenceParser::may_hold_answer() const {
    if (skipping_ != Skipping::none) return true;
    if (held_ < 2 || held_bytes_[0] != escape) return false;
    const std::uint8_t introducer = held_bytes_[1];
    return introducer == '[' || introducer == 'P' || introducer == '_' || introducer == ']';
}

void KeySequenceParser::flush(std::vector<KeyPress>& keys, std::vector<std::string>* reports) {
    // An overlong sequence that never ended ends here, still as no key.
    skipping_ = Skipping::none;
    decode_held(true, Output{keys, reports});
}

}  // namespace torveld::tty
