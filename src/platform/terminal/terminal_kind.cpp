#include "platform/terminal/terminal_kind.h"

#include <algorithm>
#include <array>

namespace torveld::platform::terminal {

namespace {

constexpr std::array<std::string_view, 14> without_cursor_addressing{
    "dumb",    "unknown", "lpr",       "printer", "glasstty", "vanilla", "dialup",
    "arpanet", "network", "ethernet",  "plugboard", "patch",  "switch",  "bot",
};

// TERM as it may be shown on a terminal: its control bytes and bytes from
// 0x7F up written as \xNN, so that no value can send the terminal a sequence.
std::string printable(std::string_view text) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15u];
        }
    }
    return out;
}

}  // namespace

bool can_address_cursor(std::string_view term) {
    if (term.empty() || term.starts_with("dumb-")) return false;
    return std::find(without_cursor_addressing.begin(), without_cursor_addressing.end(), term) ==
           without_cursor_addressing.end();
}

std::string cursor_addressing_refusal(std::string_view term) {
    const std::string which = term.empty() ? "TERM is not set, so the terminal may not be able to place the cursor"
                                           : "the terminal type '" + printable(term) + "' cannot place the cursor";
    return which + "; the show needs one that can (TERM=xterm, linux, ...), or --display=headless";
}

}  // namespace torveld::platform::terminal
