/*
 * Turns a terminal's replies into a TerminalCapabilities record and picks from it how pictures are
 * drawn. Nothing here reads or writes the terminal: first_round resets the record and returns the
 * opening questions, and take_answer files each reply and returns the bytes to send next. A DA1
 * reply moves the round on, from first through follow_up to done, or inside tmux from first
 * through outer_first and outer_follow_up; a follow-up with nothing to ask is skipped.
 * pick_protocol and forced_choice_warning then share ruled_out, so the fallback and its warning
 * agree.
 */
#include "backends/terminal/capabilities.h"

#include <algorithm>
#include <string>
#include <vector>

#include "backends/terminal/colour_answers.h"

namespace torveld::platform::terminal {

namespace {

// Small enough that one more digit cannot overflow an int: 100000 * 10 + 9 is 1000009.
constexpr int max_parameter = 100000;

// The numeric parameters of a control sequence's body: digits and ';' only,
// at most `limit` of them, each saturating. Empty when the body holds
// anything else.
std::vector<int> numbers(std::string_view body, std::size_t limit) {
    // Starting with one zero makes an omitted parameter read as 0 ("4;" gives 4, 0), so an empty
    // result can only mean a refused body.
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

bool names_kitty_graphics(std::string_view version) {
    // The terminals that name themselves so and draw kitty graphics.
    for (const std::string_view name : {"kitty", "WezTerm", "ghostty"}) {
        if (version.starts_with(name)) return true;
    }
    return false;
}

// The questions that follow a round's DA1, and the round they start.
std::string next_round(TerminalCapabilities& c) {
    using Round = TerminalCapabilities::Round;
    // Only the first round's name may change the multiplexer, since a later one belongs to the
    // terminal outside tmux. A tmux hint gives way to another name, a screen hint does not.
    if (c.round == Round::first && !c.version.empty()) {
        if (c.version.starts_with("tmux ")) c.multiplexer = Multiplexer::tmux;
        else if (c.multiplexer != Multiplexer::screen) c.multiplexer = Multiplexer::none;  // named itself: no multiplexer
    }
    if (c.round == Round::first && c.multiplexer == Multiplexer::tmux) {
        // The terminal outside, through the passthrough: its answers replace
        // tmux's own.
        c.round = Round::outer_first;
        // take_answer keeps only the first name it gets, so tmux's must go before the outer
        // terminal's can be stored.
        c.version.clear();
        c.sixel = false;
        c.cell = c.area = {};
        return tmux_passthrough(first_questions);
    }
    // A DA1 reply in this round came through the passthrough, which proves that it works. Set
    // before follow_up_questions, which reads it.
    if (c.round == Round::outer_first) c.passthrough = true;
    const bool follows = c.round == Round::first || c.round == Round::outer_first;
    const std::string questions = follows && c.multiplexer != Multiplexer::screen ? follow_up_questions(c) : std::string{};
    if (questions.empty()) {
        c.round = Round::done;
        c.answered = true;
        return {};
    }
    c.kitty_asked = c.kitty_asked || questions.find(kitty_query) != std::string::npos;
    if (c.round == Round::outer_first) {
        c.round = Round::outer_follow_up;
        return tmux_passthrough(questions);
    }
    c.round = Round::follow_up;
    return questions;
}

std::string take_csi(std::string_view body, char final_byte, TerminalCapabilities& c) {
    const bool private_marker = !body.empty() && body.front() == '?';
    if (private_marker) body.remove_prefix(1);
    const std::vector<int> p = numbers(body, 32);
    if (p.empty()) return {};
    if (private_marker && final_byte == 'c') {
        // A stray DA1 after the last round must not start another.
        if (c.answered) return {};
        // Only a first-round DA1 decides sixels: "?62;4;22" sets the flag, while "?4" does not, as
        // its 4 is the class.
        if (c.round == TerminalCapabilities::Round::first || c.round == TerminalCapabilities::Round::outer_first) {
            // The first number is the terminal's class; the rest its features.
            c.sixel = std::find(p.begin() + 1, p.end(), 4) != p.end();
        }
        return next_round(c);
    }
    // The second number is the status, 0 for success: "?1;0;256S" gives 256 registers. The picture
    // size below comes width first, unlike the "t" reports.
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

std::string take_answer(std::string_view answer, TerminalCapabilities& c) {
    if (answer.starts_with("\x1bP>|")) {
        // XTVERSION: "ESC P > | name ESC \"; the first one only (the
        // terminal's own, or outside tmux the outer one's).
        std::string_view name = answer.substr(4);
        name = name.substr(0, name.find_first_of("\x1b\x07"));
        if (c.version.empty()) c.version = std::string(name.substr(0, 64));
        return {};
    }
    // Three bytes at least, so that a final byte follows ESC [ and size() - 3 cannot wrap round.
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
        // The comma keeps a longer id such as i=310 from matching. An error text leaves kitty
        // false.
        if ((keys == "i=31" || keys.starts_with("i=31,")) && body.substr(semicolon + 1) == "OK") c.kitty = true;
    }
    return {};
}

TerminalHints terminal_hints(const char* tmux, const char* sty, const char* term, GraphicsChoice choice) {
    const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    const std::string_view t = term != nullptr ? term : "";
    TerminalHints h;
    // tmux is tested first, so a TERM of "screen-256color" with TMUX set still counts as tmux.
    if (set(tmux) || t.starts_with("tmux")) h.multiplexer = Multiplexer::tmux;
    else if (set(sty) || t.starts_with("screen")) h.multiplexer = Multiplexer::screen;
    h.kitty_term = t == "xterm-kitty";
    h.kitty_chosen = choice == GraphicsChoice::kitty;
    return h;
}

std::string first_round(TerminalCapabilities& c, const TerminalHints& hints) {
    c = TerminalCapabilities{};
    c.hints = hints;
    c.multiplexer = hints.multiplexer;
    return std::string(first_questions);
}

std::string follow_up_questions(const TerminalCapabilities& c) {
    std::string q;
    // The colours (colour_answers.h), of the terminal itself: inside tmux
    // its own colours are what count, and it is asked none of them.
    if (c.multiplexer == Multiplexer::none) q += colour_query;
    if (c.sixel) q += sixel_questions;
    const bool outside_multiplexer = c.multiplexer == Multiplexer::none || c.passthrough;
    // TERM is believed only where the terminal gave no name, and never through the passthrough,
    // where it does not describe the terminal outside.
    const bool may_know_kitty = names_kitty_graphics(c.version) || (c.version.empty() && c.hints.kitty_term && !c.passthrough);
    if (outside_multiplexer && (may_know_kitty || c.hints.kitty_chosen)) q += kitty_query;
    // DA1 alone would ask nothing new; the empty string tells next_round to finish.
    if (q.empty()) return q;
    q += device_attributes_query;
    return q;
}

std::string tmux_passthrough(std::string_view bytes) {
    std::string out = "\x1bPtmux;";
    // An estimate only: the wrapper takes 9 bytes, the eighth is for doubled ESCs, and the string
    // grows if there are more.
    out.reserve(bytes.size() + bytes.size() / 8 + 10);
    for (const char b : bytes) {
        if (b == '\x1b') out += '\x1b';
        out += b;
    }
    out += "\x1b\\";
    return out;
}

bool needs_query(GraphicsChoice choice) { return choice != GraphicsChoice::blocks; }

namespace {

// Whether the answers say that pictures of the kind cannot be shown: the
// terminal lacks them, or a multiplexer passes nothing on.
bool ruled_out(GraphicsChoice kind, const TerminalCapabilities& c) {
    // Tested before answered, so a tmux whose passthrough stayed silent is ruled out even though
    // its rounds never finished.
    if (c.multiplexer != Multiplexer::none && !c.passthrough) return true;
    // Silence is no refusal: a kind chosen by the user stands when the terminal did not answer.
    if (!c.answered) return false;
    if (kind == GraphicsChoice::kitty) return c.kitty_asked && !c.kitty;
    if (kind == GraphicsChoice::sixel) return !c.sixel;
    return false;
}

}  // namespace

GraphicsChoice pick_protocol(GraphicsChoice choice, const TerminalCapabilities& c) {
    switch (choice) {
        case GraphicsChoice::kitty:
        case GraphicsChoice::sixel: return ruled_out(choice, c) ? GraphicsChoice::blocks : choice;
        case GraphicsChoice::blocks: return GraphicsChoice::blocks;
        case GraphicsChoice::automatic: break;
    }
    // The automatic choice needs proof, where a forced one needs only no disproof: with no answers
    // at all, sixel chosen stays sixel but automatic gives blocks. Answers from unfinished rounds
    // still count, and kitty goes before sixel.
    if (c.multiplexer != Multiplexer::none && !c.passthrough) return GraphicsChoice::blocks;
    if (c.kitty) return GraphicsChoice::kitty;
    if (c.sixel) return GraphicsChoice::sixel;
    return GraphicsChoice::blocks;
}

std::string forced_choice_warning(GraphicsChoice choice, const TerminalCapabilities& c) {
    if (choice != GraphicsChoice::kitty && choice != GraphicsChoice::sixel) return {};
    if (!ruled_out(choice, c)) return {};
    const std::string option = choice == GraphicsChoice::kitty ? "--graphics=kitty" : "--graphics=sixel";
    const std::string kind = choice == GraphicsChoice::kitty ? "kitty graphics" : "sixels";
    const std::string tail = ", so the map and the screenshot page are drawn in text cells";
    // With the passthrough working, a refusal is the outer terminal's own, so tmux falls through
    // to the last message.
    if (c.multiplexer == Multiplexer::tmux && !c.passthrough) {
        return option + ": tmux, which the show runs in, passes no pictures on (\"set -g allow-passthrough on\" in "
                        "~/.tmux.conf lets it)" + tail;
    }
    if (c.multiplexer == Multiplexer::screen) return option + ": screen, which the show runs in, passes no pictures on" + tail;
    return option + ": the terminal answers that it has no " + kind + tail;
}

}  // namespace torveld::platform::terminal
