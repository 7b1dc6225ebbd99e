#include "backends/terminal/colour_answers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace torveld::platform::terminal {

namespace {

constexpr int max_colours = 1 << 24;

// The body of a DCS answer, without ESC P and its terminator (ESC \ or BEL);
// nullopt for anything else.
std::optional<std::string_view> dcs_body(std::string_view answer) {
    if (!answer.starts_with("\x1bP")) return std::nullopt;
    answer.remove_prefix(2);
    if (answer.ends_with("\x1b\\")) {
        answer.remove_suffix(2);
    } else if (answer.ends_with('\a')) {
        answer.remove_suffix(1);
    } else {
        return std::nullopt;
    }
    return answer;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex pairs as text; nullopt where they are not hex pairs.
std::optional<std::string> unhex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]);
        const int low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        text += static_cast<char>(high * 16 + low);
    }
    return text;
}

// Whether the reported SGR state holds the background 1, 2, 3 as a direct
// colour, in any of its spellings: 48;2;1;2;3, 48:2:1:2:3, 48:2::1:2:3 (an
// empty colour space) or 48:2:0:1:2:3.
bool reports_direct_background(std::string_view sgr) {
    for (const std::string_view form : {"48;2;1;2;3", "48:2:1:2:3", "48:2::1:2:3", "48:2:0:1:2:3"}) {
        const std::size_t at = sgr.find(form);
        if (at == std::string_view::npos) continue;
        const bool starts = at == 0 || sgr[at - 1] == ';';
        const char after = at + form.size() < sgr.size() ? sgr[at + form.size()] : 'm';
        if (starts && (after == ';' || after == 'm')) return true;
    }
    return false;
}

// A decimal count, saturating; nullopt where it is not one.
std::optional<int> count(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), max_colours);
    }
    return value;
}

// One capability of an XTGETTCAP answer: NAME or NAME=VALUE, both in hex.
void take_capability(std::string_view item, ColourAnswers& a) {
    const std::size_t equals = item.find('=');
    const std::optional<std::string> name = unhex(item.substr(0, equals));
    if (!name) return;
    const std::optional<std::string> value =
        equals == std::string_view::npos ? std::optional<std::string>("") : unhex(item.substr(equals + 1));
    if (!value) return;
    if (*name == "RGB" || *name == "Tc") {
        a.direct = true;
    } else if (*name == "colors") {
        if (const std::optional<int> n = count(*value)) a.colours = *n;
    }
}

}  // namespace

void take_colour_answer(std::string_view answer, ColourAnswers& a) {
    const std::optional<std::string_view> body = dcs_body(answer);
    if (!body) return;
    // DECRQSS: "1$r" and the state on success, "0$r" when the question was not understood.
    if (body->starts_with("1$r") && body->ends_with('m')) {
        if (reports_direct_background(body->substr(3))) a.direct = true;
        return;
    }
    // XTGETTCAP: "1+r" and the capabilities found, "0+r" when one is unknown.
    if (body->starts_with("1+r")) {
        std::string_view items = body->substr(3);
        while (!items.empty()) {
            const std::size_t semicolon = items.find(';');
            take_capability(items.substr(0, semicolon), a);
            if (semicolon == std::string_view::npos) break;
            items.remove_prefix(semicolon + 1);
        }
    }
}

ColourDepth answered_colour_depth(ColourDepth from_environment, const ColourAnswers& a) {
    if (from_environment == ColourDepth::linux_console || from_environment == ColourDepth::true_colour) {
        return from_environment;
    }
    if (a.direct || a.colours >= max_colours) return ColourDepth::true_colour;
    if (a.colours >= 256) return ColourDepth::palette_256;
    return from_environment;
}

}  // namespace torveld::platform::terminal
