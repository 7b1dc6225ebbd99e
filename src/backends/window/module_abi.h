// What the program and the window module (torveld-window.so) exchange: the
// options of a window, the module's C entry points, found by name with dlsym,
// and the handshake by which the program makes sure the module was built from
// the same torveld as itself before it calls anything else in it. A module
// left from another build would otherwise be handed a WindowOptions, and
// would hand back a Platform, of another shape than its caller's.
//
// Both sides include this header and describe, with window_module_abi(),
// the interface as they were compiled: the release, a version number kept by
// hand, and a digest of the sizes of the types they exchange (with the layout
// of WindowOptions), of Platform's virtual functions (each one's place in
// the vtable and its whole signature) and of the entry points' signatures.
// Plain C++, no SDL: the program includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace torveld::platform {

struct WindowOptions {
    // Every mode shown as 4:3, the monitor's shape; false: square pixels.
    bool keep_aspect = true;
    // The window's scale, 1 to 8: at least that many window pixels for each
    // pixel of every page; 0: the largest window that fits on the desktop.
    int scale = 0;
};

// Raised by hand when what the two sides exchange changes in a way the digest
// cannot see: what a call means or promises rather than the types it takes.
inline constexpr std::uint32_t window_module_abi_version = 2;

// The handshake. Its first two members stay as they are in every version, so
// that a module of any version can be asked which one it is.
struct WindowModuleAbi {
    std::uint32_t size = sizeof(WindowModuleAbi);
    std::uint32_t version = window_module_abi_version;
    char release[32] = {};     // the torveld release, NUL-terminated: "1.0.0"
    std::uint64_t digest = 0;  // of the exchanged types, see window_module_abi()
};

}  // namespace torveld::platform

// The module's entry points. None throws.
extern "C" {

// The handshake of the module, which the program compares with its own first.
using torveld_window_abi_fn = const torveld::platform::WindowModuleAbi* (*)();
inline constexpr const char* torveld_window_abi_name = "torveld_window_abi";

// A new window back end, owned by the caller (delete it as a Platform), or
// null when it cannot be made.
using torveld_make_window_fn = torveld::platform::Platform* (*)(const torveld::platform::WindowOptions* options);
inline constexpr const char* torveld_make_window_name = "torveld_make_window";

// Whether a window can be shown: SDL starts its video on the display server
// named in the environment, and a window with its frame buffer can be made there.
// On failure, a message saying why is written to `reason` (at most
// `reason_size` bytes, with its terminating zero).
using torveld_window_works_fn = bool (*)(char* reason, std::size_t reason_size);
inline constexpr const char* torveld_window_works_name = "torveld_window_works";
}

namespace torveld::platform {

namespace module_abi_detail {

// FNV-1a, 64 bits.
inline std::uint64_t digest_of(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

template <class T>
std::string shape_of(const char* name) {
    return std::string(name) + ' ' + std::to_string(sizeof(T)) + '/' + std::to_string(alignof(T)) + ';';
}

// A virtual function of Platform: the bytes of a pointer to it, which the C++
// ABI makes its place in the vtable, and its type's name, which spells its
// whole signature.
template <class MemberFunction>
std::string slot_of(MemberFunction function) {
    unsigned char bytes[sizeof function];
    std::memcpy(bytes, &function, sizeof function);
    return std::string(typeid(MemberFunction).name()) + '@' +
           std::string(reinterpret_cast<const char*>(bytes), sizeof function) + ';';
}

}  // namespace module_abi_detail

// The handshake as this side was compiled, from the release it was built for
// (both sides give TORVELD_VERSION, which their build defines).
inline WindowModuleAbi window_module_abi(const char* release) {
    using namespace module_abi_detail;
    std::string shapes;
    shapes += shape_of<WindowOptions>("options") + std::to_string(offsetof(WindowOptions, keep_aspect)) + ',' +
              std::to_string(offsetof(WindowOptions, scale)) + ';';
    shapes += shape_of<Platform>("platform") + shape_of<Frame>("frame") + shape_of<TextCell>("cell") +
              shape_of<PrintedGlyph>("glyph") + shape_of<KeyQueue>("keys") + shape_of<KeyPress>("key") +
              shape_of<TimeOfDay>("time") + shape_of<PlatformError>("error") + shape_of<StopRequested>("stop");
    shapes += slot_of(&Platform::open) + slot_of(&Platform::present) + slot_of(&Platform::pump) +
              slot_of(&Platform::time_of_day) + slot_of(&Platform::standard_input_is_console) +
              slot_of(&Platform::standard_output_is_console) + slot_of(&Platform::close);
    shapes += std::string(typeid(torveld_make_window_fn).name()) + ';' + typeid(torveld_window_works_fn).name() + ';';
    WindowModuleAbi abi;
    std::strncpy(abi.release, release, sizeof abi.release - 1);
    abi.digest = digest_of(shapes);
    return abi;
}

}  // namespace torveld::platform
