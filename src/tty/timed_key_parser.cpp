/*
 * Adds one timestamp to the key parser: feed notes when bytes were left held, flush_due turns that
 * into a deadline, and flush_if_due flushes once it is reached.
 */
#include "tty/timed_key_parser.h"

namespace torveld::tty {

void TimedKeyParser::feed(std::span<const std::uint8_t> bytes, Clock::time_point now, std::vector<KeyPress>& keys,
                          std::vector<std::string>* reports) {
    // An empty read must not restart the wait of bytes already held.
    if (bytes.empty()) return;
    parser_.feed(bytes, keys, reports);
    // Moves the deadline with every feed that leaves bytes held; with nothing pending, flush_due
    // returns before it reads the old time.
    if (parser_.pending()) held_since_ = now;
}

std::optional<TimedKeyParser::Clock::time_point> TimedKeyParser::flush_due(bool answers_owed) const {
    if (!parser_.pending()) return std::nullopt;
    const bool answer_delay = answers_owed && parser_.may_hold_answer();
    return held_since_ + (answer_delay ? delays_.answer : delays_.escape);
}

void TimedKeyParser::flush_if_due(Clock::time_point now, bool answers_owed, std::vector<KeyPress>& keys,
                                  std::vector<std::string>* reports) {
    const std::optional<Clock::time_point> due = flush_due(answers_owed);
    // The deadline itself counts: with an escape delay of 25 ms, bytes held since t go at t + 25
    // ms.
    if (due && now >= *due) parser_.flush(keys, reports);
}

}  // namespace torveld::tty
