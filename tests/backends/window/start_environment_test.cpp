// The environment SDL's video starts in: each variable set for the start
// alone, and afterwards as it was, whether it was set, set empty or unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "backends/window/start_environment.h"

namespace torveld::platform::window {
namespace {

// Checks that a StartEnvironment object holds its settings in the process environment while it
// lives and restores the earlier state when it is destroyed. The helper copies each value, so a
// later setenv cannot change what was read, and it keeps unset (nullopt) apart from set but empty.
std::optional<std::string> value_of(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(StartEnvironment, SkipsTheComposeTableAndBothBuses) {
    std::vector<std::string> names;
    for (const StartEnvironment::Setting& s : StartEnvironment::settings()) names.emplace_back(s.name);
    // Compared as a vector, so the order counts as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"XCOMPOSEFILE", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}));
}

TEST(StartEnvironment, EachVariableIsSetForTheStartAndPutBackAsItWas) {
    const std::vector<std::optional<std::string>> befores{std::nullopt, std::string(), std::string("unix:path=/run/a")};
    for (const std::optional<std::string>& before : befores) {
        const std::string what = before ? "'" + *before + "'" : "unset";
        // Holds the test process's own values in the order of settings(), which the index i
        // follows again below.
        std::vector<std::optional<std::string>> saved;
        for (const StartEnvironment::Setting& s : StartEnvironment::settings()) {
            saved.push_back(value_of(s.name));
            if (before) {
                ::setenv(s.name, before->c_str(), 1);
            } else {
                ::unsetenv(s.name);
            }
        }
        {
            // Lives only to the end of this block, so the checks after it see what its destructor
            // left.
            const StartEnvironment environment;
            for (const StartEnvironment::Setting& s : StartEnvironment::settings()) {
                EXPECT_EQ(value_of(s.name), std::optional<std::string>(s.value)) << s.name << " was " << what;
            }
        }
        std::size_t i = 0;
        for (const StartEnvironment::Setting& s : StartEnvironment::settings()) {
            EXPECT_EQ(value_of(s.name), before) << s.name << " was " << what;
            // Puts back the process's own value, so that neither the next round nor another test
            // inherits this one's.
            if (saved[i]) {
                ::setenv(s.name, saved[i]->c_str(), 1);
            } else {
                ::unsetenv(s.name);
            }
            ++i;
        }
    }
}

}  // namespace
}  // namespace torveld::platform::window
