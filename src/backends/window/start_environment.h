// The environment SDL's video starts in: for as long as a StartEnvironment
// lives, a few variables that the libraries under SDL read at their start
// are set so that they skip what the show never uses, and each is put back
// as it was (set to its old value, or unset) when it ends.
//   - XCOMPOSEFILE names an empty file: Xlib's input method reads no Compose
//     table (the locale's has thousands of sequences and takes some 5 ms to
//     read). A dead key then composes nothing: it gives no key press of its
//     own, as before, and the key after it types its own character ('e'
//     rather than 'é'), still one key press, whose code the show never looks
//     at (any key ends a pause and is discarded).
//   - DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS name no bus: SDL
//     connects to neither bus (where none runs, libdbus would start
//     dbus-launch to look for one), and so asks no input method over it and
//     keeps the screen saver off through X11 alone.
// Nothing else runs while SDL starts, so the environment is changed where no
// other thread reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torveld::platform::window {

class StartEnvironment {
public:
    StartEnvironment();
    ~StartEnvironment();
    StartEnvironment(const StartEnvironment&) = delete;
    StartEnvironment& operator=(const StartEnvironment&) = delete;

    // The variables set, each with the value it has meanwhile.
    struct Setting {
        const char* name;
        const char* value;
    };
    static const std::vector<Setting>& settings();

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;  // none: it was unset
    };
    std::vector<Saved> saved_;
};

}  // namespace torveld::platform::window
