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

#include "host/program_paths.h"
#include "host/retry_interrupted.h"
#include "platform/platform_error.h"
#include "backends/window/display_server.h"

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

// In the probing child: the answer, as one byte ('1' works, '0' not) and the
// reason, written to `answer`.
[[noreturn]] void probe_in_child(const std::filesystem::path& module, int answer) {
    // SDL and the libraries it loads may print; none of it belongs in the
    // program's own output.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    }
    std::string reason;
    std::array<char, reason_capacity> text{};
    bool works = false;
    if (void* entry = entry_point(module, torveld_window_works_name, reason)) {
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

WindowProbe probe_window(const std::filesystem::path& module, int limit_ms) {
    if (!display_server_named()) {
        return {false, no_display_server_reason};
    }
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
        probe_in_child(module, answer[1]);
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
