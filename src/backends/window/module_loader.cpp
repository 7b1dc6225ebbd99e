#include "backends/window/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "host/program_paths.h"
#include "host/retry_interrupted.h"
#include "platform/platform_error.h"
#include "backends/window/display_server.h"
#include "backends/window/module_build_id.h"
#include "backends/window/server_answer.h"

namespace torveld::platform {

namespace {

constexpr const char* module_file_name = "torveld-window.so";
constexpr std::size_t reason_capacity = 512;
// How long the probe waits for its child to end once it has answered or been
// killed.
constexpr std::chrono::milliseconds probe_reap_limit{1000};

std::string module_named(const std::filesystem::path& module) { return "the window module " + module.string(); }

// Why the loaded module is refused, or empty when its handshake is the
// program's own. Only the handshake's entry point is called.
std::string handshake_refusal(void* handle, const std::filesystem::path& module) {
    const std::string other = module_named(module) + " is from another version of torveld (";
    void* entry = ::dlsym(handle, torveld_window_abi_name);
    if (entry == nullptr) return other + "it has no " + torveld_window_abi_name + ")";
    const WindowModuleAbi* theirs = reinterpret_cast<torveld_window_abi_fn>(entry)();
    if (theirs == nullptr) return module_named(module) + " cannot tell its version (out of memory)";
    const WindowModuleAbi ours = window_module_abi(TORVELD_VERSION);
    if (theirs->size != ours.size || theirs->version != ours.version) {
        const auto described = [](const WindowModuleAbi& abi) {
            return "version " + std::to_string(abi.version) + " (" + std::to_string(abi.size) + " bytes)";
        };
        return other + "its interface is " + described(*theirs) + ", the program's " + described(ours) + ")";
    }
    const std::string release(theirs->release, ::strnlen(theirs->release, sizeof theirs->release));
    if (release != ours.release) {
        return other + "it is of torveld " + release + ", the program of " + ours.release + ")";
    }
    if (theirs->digest != ours.digest) {
        return other + "it was built with other types for what the two exchange)";
    }
    return {};
}

// The handle of the module at `module`, or null with the reason it cannot
// be loaded or is refused. A module is loaded once: the back ends it makes
// run its code until the program ends, so it is never unloaded. One that is
// refused is unloaded at once, nothing in it called but its handshake.
void* module_handle(const std::filesystem::path& module, std::string& reason) {
    static std::map<std::filesystem::path, void*> loaded;
    if (const auto found = loaded.find(module); found != loaded.end()) return found->second;
    if (module.empty()) {
        reason = "the window display cannot be found (the program's own folder is unknown)";
        return nullptr;
    }
    if (::access(module.c_str(), F_OK) != 0) {
        reason = "the window display is not installed (no module " + module.string() + ")";
        return nullptr;
    }
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        reason = module_named(module) + " cannot be loaded: " + (error != nullptr ? error : "?");
        return nullptr;
    }
    if (std::string refusal = handshake_refusal(handle, module); !refusal.empty()) {
        ::dlclose(handle);
        reason = std::move(refusal);
        return nullptr;
    }
    loaded.emplace(module, handle);
    return handle;
}

// The named entry point of the module at `module`, or null with the reason.
void* entry_point(const std::filesystem::path& module, const char* name, std::string& reason) {
    void* handle = module_handle(module, reason);
    if (handle == nullptr) return nullptr;
    void* entry = ::dlsym(handle, name);
    if (entry == nullptr) reason = module_named(module) + " is broken: it has no " + name;
    return entry;
}

// What the probing child does: open a hidden window through the module, or
// only load the module and check its handshake.
enum class ChildProbe { window, handshake };

// In the probing child: the answer, as one byte ('1' works, '0' not) and the
// reason, written to `answer`.
[[noreturn]] void probe_in_child(const std::filesystem::path& module, ChildProbe kind, int answer) {
    // SDL and the libraries it loads may print; none of it belongs in the
    // program's own output.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    }
    std::string reason;
    std::array<char, reason_capacity> text{};
    bool works = false;
    if (kind == ChildProbe::handshake) {
        works = entry_point(module, torveld_make_window_name, reason) != nullptr;
    } else if (void* entry = entry_point(module, torveld_window_works_name, reason)) {
        works = reinterpret_cast<torveld_window_works_fn>(entry)(text.data(), text.size());
        reason = text.data();
    }
    const std::string message = (works ? "1" : "0") + reason;
    [[maybe_unused]] const ssize_t written = ::write(answer, message.data(), message.size());
    ::_exit(works ? 0 : 1);
}

// Reads the child's answer until it closes the pipe or the deadline passes;
// false at the deadline.
bool read_answer(int from, std::chrono::steady_clock::time_point deadline, std::string& answer) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{from, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;  // waits again for the time now left
        if (n <= 0) return false;
        std::array<char, reason_capacity> bytes{};
        const ssize_t got = host::retry_interrupted([&] { return ::read(from, bytes.data(), bytes.size()); });
        if (got <= 0) return true;
        answer.append(bytes.data(), static_cast<std::size_t>(got));
    }
}

// Reaps the child within `limit`; false when it has not ended by then. A
// killed process ends only once the kernel lets go of it, which a process
// held in an uninterruptible wait (a page of the module read from a busy
// disk) may take long to do: the program does not wait for that, and such a
// child is reaped by no one until the program ends.
bool reap_within(pid_t child, int& status, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr timespec pause{0, 1'000'000};
    for (;;) {
        const pid_t reaped = host::retry_interrupted([&] { return ::waitpid(child, &status, WNOHANG); });
        if (reaped == child) return true;
        if (reaped < 0 || std::chrono::steady_clock::now() >= deadline) return false;
        ::nanosleep(&pause, nullptr);
    }
}

std::string display_named() {
    if (environment_names("DISPLAY")) return std::string("the display server ") + std::getenv("DISPLAY");
    if (environment_names("WAYLAND_DISPLAY")) return std::string("the display server ") + std::getenv("WAYLAND_DISPLAY");
    return "the display server";
}

}  // namespace

std::filesystem::path window_module_path() {
    const std::filesystem::path folder = host::module_directory();
    return folder.empty() ? folder : folder / module_file_name;
}

WindowProbe probe_window(int limit_ms) { return probe_window(window_module_path(), limit_ms); }

namespace {

// The probe in a child process that loads the module and opens a hidden
// window: for a display this process cannot ask itself.
WindowProbe probe_in_child_process(const std::filesystem::path& module, ChildProbe kind, int limit_ms) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) return {false, "cannot try the display server (no pipe)"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return {false, "cannot try the display server (no process)"};
    }
    if (child == 0) {
        ::close(answer[0]);
        probe_in_child(module, kind, answer[1]);
    }
    ::close(answer[1]);
    std::string reply;
    const bool answered = read_answer(answer[0], deadline, reply);
    ::close(answer[0]);
    // A child that has not answered is stuck on the server: it is ended.
    if (!answered) ::kill(child, SIGKILL);
    int status = 0;
    const bool reaped = reap_within(child, status, probe_reap_limit);
    if (!answered) {
        return {false, display_named() + " does not answer (waited " + std::to_string(limit_ms) + " ms)"};
    }
    if (!reply.empty() && reply[0] == '1' && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {true, {}};
    }
    if (reply.size() > 1) return {false, reply.substr(1)};
    return {false, "no window can be shown on " + display_named() + " (the attempt ended abnormally)"};
}

bool named_driver_is(const char* name) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && ::strcasecmp(chosen, name) == 0;
}

// The display server SDL will take, asked as SDL asks them: X11 first, then
// Wayland, or only the one SDL_VIDEODRIVER names.
window::ServerAnswer ask_display_server(std::chrono::steady_clock::time_point deadline) {
    using window::ServerAnswerKind;
    const bool only_wayland = named_driver_is("wayland");
    window::ServerAnswer x;
    if (!only_wayland && environment_names("DISPLAY")) {
        x = window::ask_x_server(std::getenv("DISPLAY"), deadline);
        if (x.kind != ServerAnswerKind::unreachable || named_driver_is("x11")) return x;
    }
    if (!named_driver_is("x11") && environment_names("WAYLAND_DISPLAY")) {
        return window::ask_wayland_server(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"), deadline);
    }
    return x;
}

// Whether the display server answers, asked in this process under the
// deadline; a probe in a child that opens a hidden window where it cannot be
// asked so (another host's display, an SDL video driver of the user's own).
// Null when it answers.
std::optional<WindowProbe> server_refusal(const std::filesystem::path& module, int limit_ms) {
    using window::ServerAnswerKind;
    if (!display_server_named()) return WindowProbe{false, no_display_server_reason};
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && *chosen != '\0') {
        if (shows_nothing(chosen)) {
            return WindowProbe{false, std::string("the SDL video driver ") + chosen + " (SDL_VIDEODRIVER) shows no window"};
        }
        if (!named_driver_is("x11") && !named_driver_is("wayland")) {
            WindowProbe probe = probe_in_child_process(module, ChildProbe::window, limit_ms);
            return probe.works ? std::nullopt : std::optional(probe);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    const window::ServerAnswer answer = ask_display_server(deadline);
    switch (answer.kind) {
        case ServerAnswerKind::answers: return std::nullopt;
        case ServerAnswerKind::not_asked: {
            WindowProbe probe = probe_in_child_process(module, ChildProbe::window, limit_ms);
            return probe.works ? std::nullopt : std::optional(probe);
        }
        case ServerAnswerKind::no_answer:
            return WindowProbe{false, display_named() + " does not answer (waited " + std::to_string(limit_ms) + " ms)"};
        case ServerAnswerKind::unreachable:
        case ServerAnswerKind::cannot_draw: break;
    }
    return WindowProbe{false, answer.why};
}

}  // namespace

WindowProbe probe_display_server(int limit_ms) {
    return server_refusal(window_module_path(), limit_ms).value_or(WindowProbe{true, {}});
}

// SDL is started once, by the window itself, which alone finds what the
// server's answer cannot tell (a window manager that never shows it). The
// module built with this program is known by its build ID, read from its
// file; any other has its handshake checked in a child that only loads it:
// a module refused after it was loaded may stay mapped (with SDL) in the
// process that loaded it, and the terminal show that follows maps none of it.
WindowProbe probe_window(const std::filesystem::path& module, int limit_ms) {
    if (std::optional<WindowProbe> refused = server_refusal(module, limit_ms)) return *refused;
    if (is_built_window_module(module)) return {true, {}};
    return probe_in_child_process(module, ChildProbe::handshake, limit_ms);
}

bool is_built_window_module(const std::filesystem::path& module) {
    const std::string built = window::built_window_module_id();
    return !built.empty() && window::elf_build_id(module) == built;
}

std::unique_ptr<Platform> load_window_platform(const WindowOptions& options) {
    return load_window_platform(window_module_path(), options);
}

std::unique_ptr<Platform> load_window_platform(const std::filesystem::path& module, const WindowOptions& options) {
    std::string reason;
    void* entry = entry_point(module, torveld_make_window_name, reason);
    if (entry == nullptr) throw PlatformError(reason);
    Platform* made = reinterpret_cast<torveld_make_window_fn>(entry)(&options);
    if (made == nullptr) throw PlatformError(module_named(module) + " cannot make a window display");
    return std::unique_ptr<Platform>(made);
}

}  // namespace torveld::platform
