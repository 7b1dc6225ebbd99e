// Memory that runs out at a chosen moment, for the tests of what the program
// does then: the test program's operator new counts the allocations made
// after a FailingAllocation is armed and makes one of them fail with
// std::bad_alloc, as when the system has no memory left. The allocations
// after it succeed again, so that each place that allocates can be tried on
// its own, or fail too, as when memory stays out. Only operator new is counted (what the C++ code allocates), not the C
// library's malloc.
#pragma once

#include <cstddef>

namespace torveld::test {

class FailingAllocation {
public:
    // Whether only the n-th allocation fails, or every one from it on, as
    // when memory has run out and stays out.
    enum class Then { succeed, fail };

    // Arms the failure of the n-th allocation from now (1: the next one).
    explicit FailingAllocation(std::size_t n, Then then = Then::succeed);
    // Disarms: every allocation succeeds again.
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the armed allocation has come and failed.
    [[nodiscard]] bool failed() const;
};

// Counts the allocations made while it lives; none fails.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    [[nodiscard]] std::size_t made() const;
};

}  // namespace torveld::test
