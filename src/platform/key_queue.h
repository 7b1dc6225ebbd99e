// The keyboard queue: the stand-in for the PC's keyboard buffer. Back ends put
// key presses in as the host reports them; the keyboard service takes them out,
// oldest first, one per poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace torveld::platform {

// A key press as the PC reports it: a key that produces a character gives its
// code (the scan code is not kept); a key that produces none
// gives code 0 and its scan code. Ctrl+Break is code 0, scan code 0.
struct KeyPress {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    [[nodiscard]] bool is_extended() const { return code == 0; }
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

class KeyQueue {
public:
    // Like the PC's buffer the queue is bounded; a key pressed while it is
    // full is dropped, so a held-down key cannot grow it without end.
    static constexpr std::size_t capacity = 64;

    void push(KeyPress key) {
        if (keys_.size() < capacity) keys_.push_back(key);
    }
    [[nodiscard]] bool empty() const { return keys_.empty(); }
    [[nodiscard]] std::size_t size() const { return keys_.size(); }
    KeyPress pop() {
        KeyPress key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void clear() { keys_.clear(); }

private:
    std::deque<KeyPress> keys_;
};

}  // namespace torveld::platform
