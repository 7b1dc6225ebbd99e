// The test program's operator new and delete: malloc and free, with a count
// that FailingAllocation and AllocationCount read. Every form of new and
// delete that takes plain storage is replaced together, so that a sanitizer's
// own allocator sees one kind of allocation freed by the same kind.
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> failing{0};
std::atomic<bool> has_failed{false};
std::atomic<bool> stays_out{false};

// Whether this allocation is the one that fails.
bool fails_now() {
    if (!counting.load(std::memory_order_relaxed)) return false;
    const std::size_t n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::size_t first = failing.load(std::memory_order_relaxed);
    if (first == 0 || n < first || (n > first && !stays_out.load(std::memory_order_relaxed))) return false;
    has_failed.store(true, std::memory_order_relaxed);
    return true;
}

void* allocate(std::size_t size) {
    if (fails_now()) return nullptr;
    // malloc(0) may give a null pointer; new must give a distinct one.
    return std::malloc(size == 0 ? 1 : size);
}

void start(std::size_t fail_at, bool then_fail) {
    allocations.store(0);
    failing.store(fail_at);
    stays_out.store(then_fail);
    has_failed.store(false);
    counting.store(true);
}

}  // namespace

namespace torveld::test {

FailingAllocation::FailingAllocation(std::size_t n, Then then) { start(n, then == Then::fail); }
FailingAllocation::~FailingAllocation() { counting.store(false); }
bool FailingAllocation::failed() const { return has_failed.load(); }

AllocationCount::AllocationCount() { start(0, false); }
AllocationCount::~AllocationCount() { counting.store(false); }
std::size_t AllocationCount::made() const { return allocations.load(); }

}  // namespace torveld::test

void* operator new(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
