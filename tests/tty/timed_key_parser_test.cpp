// The key parser with its clock: when the bytes it holds count as keys, with
// the terminal's answers owed and not, on a timeline of milliseconds that
// the test drives (no waiting).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pc/keys/pc_keys.h"
#include "tty/timed_key_parser.h"

namespace torveld::tty {
namespace {

using Clock = TimedKeyParser::Clock;
using std::chrono::milliseconds;

// Bytes that come at a time, in milliseconds from the start.
struct Arrival {
    int at_ms;
    std::string bytes;
};

// A key press and the millisecond it came out.
struct TimedKey {
    KeyPress key;
    int at_ms;
    friend bool operator==(const TimedKey&, const TimedKey&) = default;
};
void PrintTo(const TimedKey& k, std::ostream* os) {
    *os << "{" << int{k.key.code} << ", " << int{k.key.scan} << " at " << k.at_ms << " ms}";
}

struct TimelineCase {
    const char* name;
    bool answers_owed;
    std::vector<Arrival> arrivals;
    std::vector<TimedKey> keys;
    std::size_t answers;  // the answers handed out, whole
};
void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint8_t escape = 27;
const KeyPress escape_key{escape, 0};
KeyPress alt(char c) { return *keys::alt_character_press(c); }

// Runs the timeline a millisecond at a time up to 3 s: the bytes of each
// millisecond fed, then the held bytes flushed if they are due; as the
// terminal back end does, whose wait ends when they are due.
struct Outcome {
    std::vector<TimedKey> keys;
    std::size_t answers = 0;
};
Outcome run(const TimelineCase& c) {
    TimedKeyParser parser({}, {milliseconds(25), milliseconds(1000)});
    const Clock::time_point start{};
    Outcome out;
    for (int ms = 0; ms <= 3000; ++ms) {
        std::vector<KeyPress> keys;
        std::vector<std::string> answers;
        const Clock::time_point now = start + milliseconds(ms);
        for (const Arrival& a : c.arrivals) {
            if (a.at_ms != ms) continue;
            parser.feed({reinterpret_cast<const std::uint8_t*>(a.bytes.data()), a.bytes.size()}, now, keys, &answers);
        }
        parser.flush_if_due(now, c.answers_owed, keys, &answers);
        for (const KeyPress& k : keys) out.keys.push_back({k, ms});
        out.answers += answers.size();
    }
    EXPECT_FALSE(parser.pending()) << "bytes still held after 3 s";
    return out;
}

class Timeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(Timeline, HeldBytesCountWhenTheirWaitIsOver) {
    const Outcome out = run(GetParam());
    EXPECT_EQ(out.keys, GetParam().keys);
    EXPECT_EQ(out.answers, GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Timeline,
    ::testing::ValuesIn(std::vector<TimelineCase>{
        // A lone Escape is the Escape key after the escape delay, whether or
        // not the terminal still owes answers.
        {"lone_escape", false, {{100, "\x1b"}}, {{escape_key, 125}}, 0},
        {"lone_escape_while_answers_are_owed", true, {{100, "\x1b"}}, {{escape_key, 125}}, 0},
        {"two_escapes_while_answers_are_owed", true, {{100, "\x1b\x1b"}}, {{escape_key, 125}, {escape_key, 125}}, 0},
        {"escape_o_while_answers_are_owed", true, {{100, "\x1bO"}}, {{alt('O'), 125}}, 0},
        // The start of an answer waits the answer delay while answers are
        // owed, the escape delay once none is.
        {"escape_bracket", false, {{100, "\x1b["}}, {{alt('['), 125}}, 0},
        {"escape_bracket_while_answers_are_owed", true, {{100, "\x1b["}}, {{alt('['), 1100}}, 0},
        {"escape_p_while_answers_are_owed", true, {{100, "\x1bP"}}, {{alt('P'), 1100}}, 0},
        // An answer split after its Escape, the rest within the escape
        // delay; one whose bytes trickle a byte each 900 ms, each wait
        // counted from the last byte: answers, never keys; a key after them.
        {"answer_split_after_its_escape", true, {{100, "\x1b"}, {120, "[?62;4c"}, {200, "x"}}, {{{'x', 0}, 200}}, 1},
        {"answer_trickling_after_its_introducer",
         true,
         {{100, "\x1b["}, {1000, "?"}, {1900, "6"}, {2800, "c"}, {2810, "x"}},
         {{{'x', 0}, 2810}},
         1},
        {"kitty_answer_trickling", true, {{100, "\x1b_"}, {1000, "Gi=31;OK\x1b"}, {1900, "\\"}}, {}, 1},
        // A key typed after a lone Escape is a key of its own.
        {"escape_then_a_letter_later", true, {{100, "\x1b"}, {200, "x"}}, {{escape_key, 125}, {{'x', 0}, 200}}, 0},
    }),
    [](const ::testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

TEST(TimedKeyParser, TellsWhenTheHeldBytesAreDue) {
    TimedKeyParser parser({}, {milliseconds(25), milliseconds(1000)});
    const Clock::time_point t0{};
    std::vector<KeyPress> keys;
    EXPECT_FALSE(parser.flush_due(true)) << "nothing held";
    parser.feed({reinterpret_cast<const std::uint8_t*>("\x1b["), 2}, t0, keys);
    EXPECT_EQ(parser.flush_due(true), t0 + milliseconds(1000));
    EXPECT_EQ(parser.flush_due(false), t0 + milliseconds(25));
    // An answer's end once owed no more (its last answer came) is due at once
    // at the escape delay: held no longer than any key.
    parser.flush_if_due(t0 + milliseconds(30), false, keys);
    EXPECT_FALSE(parser.pending());
    EXPECT_EQ(keys, (std::vector<KeyPress>{alt('[')}));
}

}  // namespace
}  // namespace torveld::tty
