#include "services/keyboard.h"

namespace torveld {

Keyboard::Keyboard(platform::Platform& platform, Display& display) : platform_(platform), display_(display) {}

std::string Keyboard::poll_key() {
    display_.refresh();
    platform_.pump(queue_, 0);
    if (queue_.empty()) return {};
    const platform::KeyPress key = queue_.pop();
    if (key.is_extended()) return std::string{'\0', static_cast<char>(key.scan)};
    return std::string(1, static_cast<char>(key.code));
}

void Keyboard::wait_for_key(int timeout_ms) {
    display_.refresh();
    platform_.pump(queue_, 0);
    if (!queue_.empty() || timeout_ms == 0) return;
    platform_.pump(queue_, timeout_ms);
}

void Keyboard::discard_waiting() {
    platform_.pump(queue_, 0);
    queue_.clear();
}

}  // namespace torveld
