#include "platform/terminal/key_parser.h"

#include <algorithm>
#include <optional>

#include "platform/vga/cp437.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::uint8_t escape = 0x1B;

// The keys that arrive as escape sequences.
enum class NamedKey {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    up, down, left, right, home, end, page_up, page_down, insert, del, tab,
};

// The modifier bits of xterm's modifier parameter (the parameter less one).
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;

// A key's PC scan codes: plain, with Shift, with Ctrl, with Alt.
struct ScanCodes {
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

ScanCodes scan_codes(NamedKey key) {
    switch (key) {
        case NamedKey::f1: return {0x3B, 0x54, 0x5E, 0x68};
        case NamedKey::f2: return {0x3C, 0x55, 0x5F, 0x69};
        case NamedKey::f3: return {0x3D, 0x56, 0x60, 0x6A};
        case NamedKey::f4: return {0x3E, 0x57, 0x61, 0x6B};
        case NamedKey::f5: return {0x3F, 0x58, 0x62, 0x6C};
        case NamedKey::f6: return {0x40, 0x59, 0x63, 0x6D};
        case NamedKey::f7: return {0x41, 0x5A, 0x64, 0x6E};
        case NamedKey::f8: return {0x42, 0x5B, 0x65, 0x6F};
        case NamedKey::f9: return {0x43, 0x5C, 0x66, 0x70};
        case NamedKey::f10: return {0x44, 0x5D, 0x67, 0x71};
        case NamedKey::f11: return {0x85, 0x87, 0x89, 0x8B};
        case NamedKey::f12: return {0x86, 0x88, 0x8A, 0x8C};
        // Shift does not change a cursor key's scan code on the PC.
        case NamedKey::up: return {0x48, 0x48, 0x8D, 0x98};
        case NamedKey::down: return {0x50, 0x50, 0x91, 0xA0};
        case NamedKey::left: return {0x4B, 0x4B, 0x73, 0x9B};
        case NamedKey::right: return {0x4D, 0x4D, 0x74, 0x9D};
        case NamedKey::home: return {0x47, 0x47, 0x77, 0x97};
        case NamedKey::end: return {0x4F, 0x4F, 0x75, 0x9F};
        case NamedKey::page_up: return {0x49, 0x49, 0x84, 0x99};
        case NamedKey::page_down: return {0x51, 0x51, 0x76, 0xA1};
        case NamedKey::insert: return {0x52, 0x52, 0x92, 0xA2};
        case NamedKey::del: return {0x53, 0x53, 0x93, 0xA3};
        // Plain Tab is the character 9; see pc_key.
        case NamedKey::tab: return {0x00, 0x0F, 0x94, 0xA5};
    }
    return {};
}

KeyPress extended(std::uint8_t scan) { return {0, scan}; }

KeyPress pc_key(NamedKey key, int modifiers) {
    const ScanCodes codes = scan_codes(key);
    if ((modifiers & (alt_bit | meta_bit)) != 0) return extended(codes.alt);
    if ((modifiers & ctrl_bit) != 0) return extended(codes.ctrl);
    if ((modifiers & shift_bit) != 0) return extended(codes.shift);
    if (key == NamedKey::tab) return {9, 0};
    return extended(codes.plain);
}

// The PC's Alt combination of a byte that follows Escape, if it has one.
std::optional<KeyPress> alt_key(std::uint8_t byte) {
    static constexpr std::string_view top_row = "qwertyuiop";   // scan codes 0x10-0x19
    static constexpr std::string_view home_row = "asdfghjkl";   // 0x1E-0x26
    static constexpr std::string_view bottom_row = "zxcvbnm";   // 0x2C-0x32
    static constexpr std::string_view digits = "1234567890";    // 0x78-0x81
    const char c = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    const auto in = [c](std::string_view row, std::uint8_t first) -> std::optional<KeyPress> {
        const std::size_t at = row.find(c);
        if (at == std::string_view::npos) return std::nullopt;
        return extended(static_cast<std::uint8_t>(first + at));
    };
    if (c != '\0') {
        for (const auto& [row, first] : {std::pair{top_row, 0x10}, std::pair{home_row, 0x1E},
                                         std::pair{bottom_row, 0x2C}, std::pair{digits, 0x78}}) {
            if (auto key = in(row, static_cast<std::uint8_t>(first))) return key;
        }
    }
    switch (byte) {
        case '-': return extended(0x82);
        case '=': return extended(0x83);
        case '[': return extended(0x1A);
        case ']': return extended(0x1B);
        case ';': return extended(0x27);
        case '\'': return extended(0x28);
        case '`': return extended(0x29);
        case '\\': return extended(0x2B);
        case ',': return extended(0x33);
        case '.': return extended(0x34);
        case '/': return extended(0x35);
        case 13: return extended(0x1C);
        case 8:
        case 127: return extended(0x0E);
        case 9: return extended(0xA5);
        default: return std::nullopt;
    }
}

// A byte that is a key by itself.
KeyPress single_byte_key(std::uint8_t byte) {
    if (byte == 0) return extended(0x03);  // Ctrl+Space or Ctrl+@: Ctrl+2 on the PC
    if (byte == 127) return {8, 0};        // the Backspace key of most terminals
    return {byte, 0};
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
            values.back() = std::min(values.back() * 10 + (b - '0'), 9999);
        }
    }
    return values;
}

std::optional<NamedKey> tilde_key(int number) {
    switch (number) {
        case 1:
        case 7: return NamedKey::home;
        case 2: return NamedKey::insert;
        case 3: return NamedKey::del;
        case 4:
        case 8: return NamedKey::end;
        case 5: return NamedKey::page_up;
        case 6: return NamedKey::page_down;
        case 11: return NamedKey::f1;
        case 12: return NamedKey::f2;
        case 13: return NamedKey::f3;
        case 14: return NamedKey::f4;
        case 15: return NamedKey::f5;
        case 17: return NamedKey::f6;
        case 18: return NamedKey::f7;
        case 19: return NamedKey::f8;
        case 20: return NamedKey::f9;
        case 21: return NamedKey::f10;
        case 23: return NamedKey::f11;
        case 24: return NamedKey::f12;
        default: return std::nullopt;
    }
}

// The key a final byte names in both CSI and SS3 sequences.
std::optional<NamedKey> letter_key(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return NamedKey::up;
        case 'B': return NamedKey::down;
        case 'C': return NamedKey::right;
        case 'D': return NamedKey::left;
        case 'H': return NamedKey::home;
        case 'F': return NamedKey::end;
        case 'P': return NamedKey::f1;
        case 'Q': return NamedKey::f2;
        case 'R': return NamedKey::f3;
        case 'S': return NamedKey::f4;
        default: return std::nullopt;
    }
}

int modifiers_of(int parameter) { return parameter >= 1 ? parameter - 1 : 0; }

std::optional<KeyPress> csi_key(std::span<const std::uint8_t> parameters, std::uint8_t final_byte) {
    // Private parameters mark reports (mouse, device attributes), not keys.
    if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') return std::nullopt;
    const std::vector<int> p = parse_parameters(parameters);
    int modifiers = p.size() >= 2 ? modifiers_of(p[1]) : 0;
    if (final_byte == 'Z') return pc_key(NamedKey::tab, modifiers | shift_bit);
    if (const auto key = letter_key(final_byte)) return pc_key(*key, modifiers);
    // rxvt marks Shift, Ctrl and both with the final byte instead of a parameter.
    switch (final_byte) {
        case '~': break;
        case '$': modifiers |= shift_bit; break;
        case '^': modifiers |= ctrl_bit; break;
        case '@': modifiers |= ctrl_bit | shift_bit; break;
        default: return std::nullopt;
    }
    if (const auto key = tilde_key(p[0])) return pc_key(*key, modifiers);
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

// ESC [ ...: parameters, intermediates, a final byte.
Decoded decode_csi(std::span<const std::uint8_t> s, bool final) {
    if (s.size() == 2) return final ? Decoded{2, alt_key('[')} : need_more;
    if (s[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (s.size() == 3) return final ? Decoded{3, std::nullopt} : need_more;
        if (s[3] >= 'A' && s[3] <= 'E') return {4, pc_key(static_cast<NamedKey>(s[3] - 'A'), 0)};
        return {is_final_byte(s[3]) ? 4u : 3u, std::nullopt};
    }
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    const std::size_t parameters_end = i;
    // '$' is rxvt's Shift marker, which ends its sequences like a final byte.
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && s[i] != '$') ++i;
    if (i == s.size()) return final ? Decoded{s.size(), std::nullopt} : need_more;
    if (s[i] == '$' || is_final_byte(s[i])) {
        const std::optional<KeyPress> key = csi_key(s.subspan(2, parameters_end - 2), s[i]);
        return key ? Decoded{i + 1, key} : report_of(i + 1);
    }
    // A byte that cannot stand in a sequence ends it; that byte is read afresh.
    return {i, std::nullopt};
}

// ESC O ...: an optional modifier digit and a final byte.
Decoded decode_ss3(std::span<const std::uint8_t> s, bool final) {
    if (s.size() == 2) return final ? Decoded{2, alt_key('O')} : need_more;
    std::size_t i = 2;
    int modifier_parameter = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        modifier_parameter = std::min(modifier_parameter * 10 + (s[i] - '0'), 9999);
        ++i;
    }
    if (i == s.size()) return final ? Decoded{s.size(), std::nullopt} : need_more;
    if (is_final_byte(s[i])) return {i + 1, ss3_key(modifiers_of(modifier_parameter), s[i])};
    return {i, std::nullopt};
}

// ESC _ ... ESC \ (an application program command, as the kitty graphics
// protocol answers in) or ESC ^ ... ESC \ (a privacy message): a string that
// is never a key. BEL ends it too; so does an Escape that starts something
// else, which is then read afresh, and CAN or SUB, which cancel it.
Decoded decode_string(std::span<const std::uint8_t> s, bool final) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (s[i] == 0x07) return report_of(i + 1);
        if (s[i] == 0x18 || s[i] == 0x1A) return {i + 1, std::nullopt};
        if (s[i] != escape) continue;
        if (i + 1 == s.size()) break;
        return s[i + 1] == '\\' ? report_of(i + 2) : Decoded{i, std::nullopt};
    }
    return final ? Decoded{s.size(), std::nullopt} : need_more;
}

Decoded decode_escape(std::span<const std::uint8_t> s, bool final) {
    const KeyPress escape_key{escape, 0};
    if (s.size() == 1) return final ? Decoded{1, escape_key} : need_more;
    if (s[1] == '[') return decode_csi(s, final);
    if (s[1] == '_' || s[1] == '^') return decode_string(s, final);
    if (s[1] == 'O') return decode_ss3(s, final);
    if (const auto key = alt_key(s[1])) return {2, key};
    // Escape followed by anything else is the Escape key; the next byte is read afresh.
    return {1, escape_key};
}

// A UTF-8 character; malformed bytes are dropped one at a time.
Decoded decode_utf8(std::span<const std::uint8_t> s, bool final) {
    const std::uint8_t lead = s[0];
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
    } else {
        return {1, std::nullopt};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= s.size()) return final ? Decoded{s.size(), std::nullopt} : need_more;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // The second byte rules out overlong forms, surrogates and values past U+10FFFF.
        if (k == 1 && lead == 0xE0) low = 0xA0;
        if (k == 1 && lead == 0xED) high = 0x9F;
        if (k == 1 && lead == 0xF0) low = 0x90;
        if (k == 1 && lead == 0xF4) high = 0x8F;
        if (s[k] < low || s[k] > high) return {k, std::nullopt};
        code_point = (code_point << 6) | (s[k] & 0x3F);
    }
    const std::optional<std::uint8_t> code = vga::cp437_from_unicode(code_point);
    if (!code) return {length, std::nullopt};
    return {length, KeyPress{*code, 0}};
}

Decoded decode(std::span<const std::uint8_t> s, bool final) {
    if (s[0] == escape) return decode_escape(s, final);
    if (s[0] < 0x80) return {1, single_byte_key(s[0])};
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
        const Decoded d = decode(std::span<const std::uint8_t>(held_bytes_.data(), held_), final);
        if (d.consumed == 0) {
            // Longer than any key's sequence or any answer we read: the rest
            // of it is skipped as it comes, and the whole of it is no key.
            if (held_ == held_bytes_.size()) {
                const bool string = held_bytes_[1] == '_' || held_bytes_[1] == '^';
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
            skipping_ = Skipping::none;
            if (consumed) continue;
        }
        held_bytes_[held_++] = b;
        decode_held(false, out);
    }
}

void KeySequenceParser::flush(std::vector<KeyPress>& keys, std::vector<std::string>* reports) {
    // An overlong sequence that never ended ends here, still as no key.
    skipping_ = Skipping::none;
    decode_held(true, Output{keys, reports});
}

}  // namespace torveld::platform::terminal
