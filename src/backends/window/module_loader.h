// The program's side of the window: the window back end lives in a module of
// its own (torveld-window.so in the program's module folder), loaded only when
// a window is shown, so that a terminal or headless run maps no SDL, X or
// sound library at all. What the module exports is module_abi.h.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "backends/window/module_abi.h"

namespace torveld::platform {

// How long a display server may take to let a window be shown before it
// counts as unreachable.
inline constexpr int window_probe_limit_ms = 2000;

// The module's file: torveld-window.so in module_directory(); empty when the
// program's own folder is unknown.
std::filesystem::path window_module_path();

struct WindowProbe {
    bool works = false;
    std::string reason;  // why not, when it does not
};

// Whether a window can be shown: the display server the environment names
// is asked in this process, over its own socket, whether it answers (and for
// an X server, whether its screen has more than 8 bits a pixel), so that a
// server that accepts the connection but never answers costs at most
// `limit_ms`; then, unless the module is the one built with this program
// (is_built_window_module), it is loaded in a child process and its
// handshake checked, so that this process maps nothing of SDL when the
// answer is no.
// Where the server cannot be asked so (another host's display, an SDL video
// driver the user chose), the child opens a hidden window instead. Nothing
// the child writes reaches standard output or error. The module is the
// installed one, or the one at `module`.
WindowProbe probe_window(int limit_ms = window_probe_limit_ms);
WindowProbe probe_window(const std::filesystem::path& module, int limit_ms = window_probe_limit_ms);

// Whether the file at `module` is the window module built with this program:
// its build ID is the one the program keeps. The probe then loads it in no
// child.
bool is_built_window_module(const std::filesystem::path& module);

// The display server's part of probe_window alone, without a child where the
// server can be asked: for a window that is asked for, whose module is then
// loaded (and its handshake checked) by load_window_platform, once.
WindowProbe probe_display_server(int limit_ms = window_probe_limit_ms);

// Loads the module (once; it stays loaded until the program ends) and makes
// the window back end. Throws PlatformError, naming the module, when the
// module is missing, broken or from another version of torveld (its
// handshake differs from the program's; then nothing in it is called). The
// module is the installed one, or the one at `module`.
std::unique_ptr<Platform> load_window_platform(const WindowOptions& options);
std::unique_ptr<Platform> load_window_platform(const std::filesystem::path& module, const WindowOptions& options);

}  // namespace torveld::platform
