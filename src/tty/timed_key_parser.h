// The key parser with its clock: the bytes a terminal sends, each read with
// the time it came, to key presses, and the bytes held for the rest of a
// sequence flushed once nothing followed them for long enough. Pure: the
// caller gives every time, so that the waits are tested without waiting.
//
// How long held bytes wait for their rest:
//   - a lone Escape, and anything held that no answer of the terminal begins
//     with (Escape Escape, ESC O), the escape delay: then Escape counts as
//     the Escape key and the bytes held with it as keys of their own;
//   - the start of a control sequence or string (ESC [, ESC P, ESC _,
//     ESC ]) while the terminal still owes answers, the answer delay: an
//     answer that comes slowly over a slow line is never cut into key
//     presses. An answer's first two bytes come in one read in practice (a
//     terminal writes an answer at once), and the rest may trickle.
// Measured from the last byte that came: a sequence whose bytes keep coming
// is held until it is whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tty/key_parser.h"

namespace torveld::tty {

class TimedKeyParser {
public:
    using Clock = std::chrono::steady_clock;

    struct Delays {
        Clock::duration escape = std::chrono::milliseconds(25);
        Clock::duration answer = std::chrono::milliseconds(1000);
    };

    TimedKeyParser() = default;
    TimedKeyParser(const KeyCharacterSet& set, Delays delays) : parser_(set), delays_(delays) {}

    // Decodes bytes that came at `now`, as KeySequenceParser::feed does.
    void feed(std::span<const std::uint8_t> bytes, Clock::time_point now, std::vector<KeyPress>& keys,
              std::vector<std::string>* reports = nullptr);

    // When the bytes held now count as what they are alone, given whether the
    // terminal still owes answers; nullopt when nothing is held.
    [[nodiscard]] std::optional<Clock::time_point> flush_due(bool answers_owed) const;

    // Flushes the held bytes when their time is up at `now`.
    void flush_if_due(Clock::time_point now, bool answers_owed, std::vector<KeyPress>& keys,
                      std::vector<std::string>* reports = nullptr);

    [[nodiscard]] bool pending() const { return parser_.pending(); }

private:
    KeySequenceParser parser_;
    Delays delays_;
    Clock::time_point held_since_{};
};

}  // namespace torveld::tty
