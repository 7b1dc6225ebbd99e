// The answers a terminal gives to the capability questions a program writes
// to it, for the test runner that plays the terminal (run_on_terminal): a
// program that is answered ends its wait for the answers at once, instead of
// giving a silent terminal up after its time-out.
//
// The output is taken in as it comes, in pieces of any size; a question cut
// between two pieces is answered once it is whole. Questions a terminal of
// the kind would not understand are left unanswered, as such a terminal
// leaves them: the primary device attributes (DA1), which every terminal
// answers, end a program's wait.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torveld::test {

// none: a terminal that answers nothing (a serial line); text: one that
// answers its device attributes and sizes but shows no pictures; sixel: an
// xterm started as a VT340; kitty: a terminal with the kitty graphics protocol.
enum class AnswerKind { none, text, sixel, kitty };

inline std::optional<AnswerKind> answer_kind_named(std::string_view name) {
    if (name == "none") return AnswerKind::none;
    if (name == "text") return AnswerKind::text;
    if (name == "sixel") return AnswerKind::sixel;
    if (name == "kitty") return AnswerKind::kitty;
    return std::nullopt;
}

class TerminalAnswers {
public:
    explicit TerminalAnswers(AnswerKind kind) : kind_(kind) {}

    // Takes in what the program wrote next and returns what the terminal
    // answers to the questions that are now whole, in the order asked.
    std::string take_output(std::string_view output) {
        if (kind_ == AnswerKind::none) return {};
        pending_.append(output);
        std::string reply;
        std::size_t at = 0;
        while ((at = pending_.find('\x1b', at)) != std::string::npos) {
            const std::optional<std::size_t> used = answer_at(at, reply);
            if (!used) break;  // a question cut short: the rest comes later
            at += *used;
        }
        // Everything before the first byte still to be read is done with.
        pending_.erase(0, at == std::string::npos ? pending_.size() : at);
        return reply;
    }

private:
    struct Fixed {
        std::string_view asked;
        std::string_view text, sixel, kitty;
    };

    // The questions with answers that do not depend on what was asked. The
    // sizes are those of an 80 x 25 terminal of 10 x 20 pixel cells.
    static constexpr std::array<Fixed, 8> fixed_{{
        {"\x1b[c", "\x1b[?62;22c", "\x1b[?63;1;2;4;6;9;15;22c", "\x1b[?62;c"},
        {"\x1b[0c", "\x1b[?62;22c", "\x1b[?63;1;2;4;6;9;15;22c", "\x1b[?62;c"},
        {"\x1b[14t", "\x1b[4;500;800t", "\x1b[4;500;800t", "\x1b[4;500;800t"},
        {"\x1b[16t", "\x1b[6;20;10t", "\x1b[6;20;10t", "\x1b[6;20;10t"},
        {"\x1b[?1;1;0S", "", "\x1b[?1;0;256S", ""},
        {"\x1b[?2;1;0S", "", "\x1b[?2;0;1000;1000S", ""},
        {"\x1b[>0q", "", "\x1bP>|XTerm(379)\x1b\\", "\x1bP>|kitty(0.26.5)\x1b\\"},
        {"\x1b[>q", "", "\x1bP>|XTerm(379)\x1b\\", "\x1bP>|kitty(0.26.5)\x1b\\"},
    }};

    std::string_view fixed_answer(const Fixed& f) const {
        switch (kind_) {
            case AnswerKind::text: return f.text;
            case AnswerKind::sixel: return f.sixel;
            case AnswerKind::kitty: return f.kitty;
            case AnswerKind::none: break;
        }
        return {};
    }

    // Answers the escape sequence at `at`, when it is a question, into reply.
    // Returns how many bytes were taken (1 for an escape that starts no
    // question), or nothing when the bytes so far may still become one.
    std::optional<std::size_t> answer_at(std::size_t at, std::string& reply) const {
        const std::string_view rest = std::string_view(pending_).substr(at);
        for (const Fixed& f : fixed_) {
            if (rest.starts_with(f.asked)) {
                reply.append(fixed_answer(f));
                return f.asked.size();
            }
            if (f.asked.starts_with(rest)) return std::nullopt;
        }
        // A kitty graphics command: a query (a=q) is answered OK by kitty
        // under the image number it gave; other terminals ignore it.
        constexpr std::string_view apc = "\x1b_G";
        if (rest.starts_with(apc) || apc.starts_with(rest)) {
            const std::size_t end = rest.find("\x1b\\");
            if (end == std::string_view::npos) return std::nullopt;
            const std::string_view command = rest.substr(apc.size(), end - apc.size());
            const std::string_view keys = command.substr(0, command.find(';'));
            if (kind_ == AnswerKind::kitty && has_key(keys, "a=q")) {
                std::string id = "i=1";
                for (std::string_view k = keys; !k.empty();) {
                    const std::string_view key = k.substr(0, k.find(','));
                    if (key.starts_with("i=")) id = std::string(key);
                    k.remove_prefix(std::min(k.size(), key.size() + 1));
                }
                reply += "\x1b_G" + id + ";OK\x1b\\";
            }
            return end + 2;
        }
        return 1;
    }

    static bool has_key(std::string_view keys, std::string_view wanted) {
        for (std::string_view k = keys; !k.empty();) {
            const std::string_view key = k.substr(0, k.find(','));
            if (key == wanted) return true;
            k.remove_prefix(std::min(k.size(), key.size() + 1));
        }
        return false;
    }

    AnswerKind kind_;
    std::string pending_;
};

}  // namespace torveld::test
