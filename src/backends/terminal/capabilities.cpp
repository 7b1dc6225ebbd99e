#include "backends/terminal/capabilities.h"

#include <algorithm>
#include <string>
#include <vector>

namespace torveld::platform::terminal {

namespace {

constexpr int max_parameter = 100000;

// The numeric parameters of a control sequence's body: digits and ';' only,
// at most `limit` of them, each saturating. Empty when the body holds
// anything else.
std::vector<int> numbers(std::string_view body, std::size_t limit) {
    std::vector<int> values{0};
    for (const char c : body) {
        if (c == ';') {
            if (values.size() == limit) return {};
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            values.back() = std::min(values.back() * 10 + (c - '0'), max_parameter);
        } else {
            return {};
        }
    }
    return values;
}

std::string_view take_csi(std::string_view body, char final_byte, TerminalCapabilities& c) {
    const bool private_marker = !body.empty() && body.front() == '?';
    if (private_marker) body.remove_prefix(1);
    const std::vector<int> p = numbers(body, 32);
    if (p.empty()) return {};
    if (private_marker && final_byte == 'c') {
        if (c.answered) return {};
        if (c.sixel_asked) {
            c.answered = true;
            return {};
        }
        // The first number is the terminal's class; the rest its features.
        c.sixel = std::find(p.begin() + 1, p.end(), 4) != p.end();
        if (!c.sixel) {
            c.answered = true;
            return {};
        }
        c.sixel_asked = true;
        return sixel_query;
    }
    if (private_marker && final_byte == 'S' && p.size() == 3 && p[0] == 1 && p[1] == 0) {
        c.sixel_registers = p[2];
    } else if (private_marker && final_byte == 'S' && p.size() == 4 && p[0] == 2 && p[1] == 0) {
        c.sixel_max = {p[2], p[3]};
    } else if (!private_marker && final_byte == 't' && p.size() == 3 && p[1] > 0 && p[2] > 0) {
        // Height first, then width.
        if (p[0] == 4) c.area = {p[2], p[1]};
        if (p[0] == 6) c.cell = {p[2], p[1]};
    }
    return {};
}

}  // namespace

std::string_view take_answer(std::string_view answer, TerminalCapabilities& c) {
    if (answer.size() >= 3 && answer.starts_with("\x1b[")) {
        return take_csi(answer.substr(2, answer.size() - 3), answer.back(), c);
    }
    if (answer.starts_with("\x1b_G")) {
        // "ESC _ G i=31;OK ESC \": the query's id, then OK or an error.
        std::string_view body = answer.substr(3);
        body = body.substr(0, body.find_first_of("\x1b\x07"));
        const std::size_t semicolon = body.find(';');
        if (semicolon == std::string_view::npos) return {};
        const std::string_view keys = body.substr(0, semicolon);
        if ((keys == "i=31" || keys.starts_with("i=31,")) && body.substr(semicolon + 1) == "OK") c.kitty = true;
    }
    return {};
}

bool inside_multiplexer(const char* tmux, const char* sty, const char* term) {
    const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    const std::string_view t = term != nullptr ? term : "";
    return set(tmux) || set(sty) || t.starts_with("screen") || t.starts_with("tmux");
}

bool needs_query(GraphicsChoice choice, bool multiplexer) {
    if (choice == GraphicsChoice::blocks) return false;
    return choice != GraphicsChoice::automatic || !multiplexer;
}

PictureProtocol pick_protocol(GraphicsChoice choice, const TerminalCapabilities& c, bool multiplexer) {
    switch (choice) {
        case GraphicsChoice::kitty: return PictureProtocol::kitty;
        case GraphicsChoice::sixel: return PictureProtocol::sixel;
        case GraphicsChoice::blocks: return PictureProtocol::blocks;
        case GraphicsChoice::automatic: break;
    }
    if (multiplexer) return PictureProtocol::blocks;
    if (c.kitty) return PictureProtocol::kitty;
    if (c.sixel) return PictureProtocol::sixel;
    return PictureProtocol::blocks;
}

std::string forced_choice_warning(GraphicsChoice choice, const TerminalCapabilities& c, bool multiplexer) {
    if (!c.answered) return {};
    std::string_view kind;
    if (choice == GraphicsChoice::kitty && !c.kitty) kind = "kitty graphics";
    if (choice == GraphicsChoice::sixel && !c.sixel) kind = "sixels";
    if (kind.empty()) return {};
    const std::string option = choice == GraphicsChoice::kitty ? "--graphics=kitty" : "--graphics=sixel";
    const std::string who = multiplexer ? "tmux or screen, which the show runs in," : "the terminal";
    return option + ": " + who + " answers that it has no " + std::string(kind) +
           ", so the map and the screenshot page may stay blank (--graphics=auto shows what the terminal can)";
}

}  // namespace torveld::platform::terminal
