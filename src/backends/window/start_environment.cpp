#include "backends/window/start_environment.h"

#include <cstdlib>

namespace torveld::platform::window {

const std::vector<StartEnvironment::Setting>& StartEnvironment::settings() {
    // "none:" is no transport libdbus knows: the connection fails at once,
    // without a socket or a child process.
    static const std::vector<Setting> all{
        {"XCOMPOSEFILE", "/dev/null"},
        {"DBUS_SESSION_BUS_ADDRESS", "none:"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "none:"},
    };
    return all;
}

StartEnvironment::StartEnvironment() {
    for (const Setting& setting : settings()) {
        const char* old = std::getenv(setting.name);
        saved_.push_back({setting.name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(setting.name, setting.value, 1);
    }
}

StartEnvironment::~StartEnvironment() {
    for (const Saved& saved : saved_) {
        if (saved.value) {
            ::setenv(saved.name.c_str(), saved.value->c_str(), 1);
        } else {
            ::unsetenv(saved.name.c_str());
        }
    }
}

}  // namespace torveld::platform::window
