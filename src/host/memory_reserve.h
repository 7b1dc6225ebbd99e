// A little memory set aside at the start, so that memory running out can
// still be reported. Throwing std::bad_alloc takes memory of its own (the C++
// run-time allocates every exception), and the run-time's emergency pool for
// that is itself allocated as the program loads: under a tight limit on the
// address space (ulimit -v) it is empty, and the first allocation that fails
// would end the program through std::terminate (an abort, status 134) instead
// of the program's own report.
#pragma once

#include <cstddef>

namespace torveld::host {

// What is set aside: enough for the exception and for what the handlers of
// running out of memory allocate before the program ends.
inline constexpr std::size_t memory_reserve_bytes = 64 * 1024;

// Sets the reserve aside and installs a new-handler that frees it the first
// time an allocation fails, then throws std::bad_alloc, which now finds
// memory for itself; later failures throw as they would without it. False
// when the reserve itself cannot be had: memory has run out already, and the
// caller reports it without throwing anything. Call it once, first thing in
// main.
bool keep_memory_reserve();

}  // namespace torveld::host
