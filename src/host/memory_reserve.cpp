#include "host/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace torveld::host {

namespace {

// The reserve, until an allocation fails. A new-handler can reach nothing
// but a global, so this one pointer lives here.
void* reserve = nullptr;

// Called by operator new when malloc fails: the reserve goes back to malloc,
// where the exception thrown next is allocated, and the handler with it, so
// that a later failure throws at once as it would by default.
void give_back_reserve() {
    std::free(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

bool keep_memory_reserve() {
    if (reserve != nullptr) return true;
    reserve = std::malloc(memory_reserve_bytes);
    if (reserve == nullptr) return false;
    // Left untouched: it counts against the address space, which is what a
    // limit such as ulimit -v bounds, but adds nothing to what is resident.
    std::set_new_handler(give_back_reserve);
    return true;
}

}  // namespace torveld::host
