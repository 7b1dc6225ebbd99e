// The loader's handshake with the window module, through its real path:
// dlopen, the handshake, and only then the entry points. Stale modules built
// for the test (stale_window_module.cpp) are refused with a message naming
// them, in this process and in the probe's child, without a call to any of
// their other entry points (which would end the test); the real module is
// taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/platform_error.h"
#include "backends/window/module_loader.h"

namespace torveld::platform {
namespace {

const std::filesystem::path stale_modules = TORVELD_STALE_MODULE_DIR;

struct StaleCase {
    const char* file;
    std::string reason;  // after "the window module <path>"
};

std::string program_release() { return TORVELD_VERSION; }

std::vector<StaleCase> stale_cases() {
    const WindowModuleAbi ours = window_module_abi(TORVELD_VERSION);
    const std::string sizes = " (" + std::to_string(ours.size) + " bytes)";
    return {
        {"no_handshake.so", " is from another version of torveld (it has no torveld_window_abi)"},
        {"other_version.so", " is from another version of torveld (its interface is version " +
                                 std::to_string(ours.version + 1) + sizes + ", the program's version " +
                                 std::to_string(ours.version) + sizes + ")"},
        {"other_release.so",
         " is from another version of torveld (it is of torveld 0.9.0, the program of " + program_release() + ")"},
        {"other_types.so", " is from another version of torveld (it was built with other types for what the two "
                           "exchange)"},
        {"null_handshake.so", " cannot tell its version (out of memory)"},
    };
}

TEST(ModuleLoader, AModuleFromAnotherBuildIsRefusedBeforeAnyOfItsEntryPoints) {
    for (const StaleCase& c : stale_cases()) {
        const std::filesystem::path module = stale_modules / c.file;
        ASSERT_TRUE(std::filesystem::exists(module)) << module;
        try {
            load_window_platform(module, WindowOptions{});
            ADD_FAILURE() << c.file << " was taken";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), "the window module " + module.string() + c.reason);
        }
    }
}

TEST(ModuleLoader, TheProbeRefusesAModuleFromAnotherBuildWithTheSameReason) {
    // The probe tries a module only where a display server is named; this
    // one is never reached.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", ":torveld-no-such-display", 1);
    for (const StaleCase& c : stale_cases()) {
        const std::filesystem::path module = stale_modules / c.file;
        const WindowProbe probe = probe_window(module);
        EXPECT_FALSE(probe.works) << c.file;
        EXPECT_EQ(probe.reason, "the window module " + module.string() + c.reason);
    }
    if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

TEST(ModuleLoader, TheModuleOfThisBuildIsTakenAndMakesABackEnd) {
    // Made, not opened: no display server is needed.
    const std::unique_ptr<Platform> window = load_window_platform(TORVELD_WINDOW_MODULE, WindowOptions{true, 2});
    ASSERT_NE(window, nullptr);
    window->close();
}

TEST(ModuleLoader, AMissingModuleIsNamed) {
    const std::filesystem::path module = stale_modules / "none.so";
    try {
        load_window_platform(module, WindowOptions{});
        ADD_FAILURE() << "a missing module was taken";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "the window display is not installed (no module " + module.string() + ")");
    }
}

}  // namespace
}  // namespace torveld::platform
