#include "services/keyboard.h"

namespace torveld {

Keyboard::Keyboard(platform::Platform& platform) : platform_(platform) {}

std::string Keyboard::take_key() {
    if (queue_.empty()) return {};
    const platform::KeyPress key = queue_.pop();
    if (key.is_extended()) return std::string{'\0', static_cast<char>(key.scan)};
    return std::string(1, static_cast<char>(key.code));
}

std::string Keyboard::poll_key() {
    if (queue_.empty()) platform_.pump(queue_, 0);
    return take_key();
}

void Keyboard::wait_for_key(int timeout_ms) {
    if (!queue_.empty()) return;
    platform_.pump(queue_, timeout_ms);
}

void Keyboard::discard_waiting() {
    platform_.pump(queue_, 0);
    queue_.clear();
}

}  // namespace torveld
