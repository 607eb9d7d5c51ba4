#pragma once
// Counts heap allocations made through the global operator new, for the tests and the
// benchmarks that promise a steady state without allocation. Linking the alloc_counter
// library replaces the global allocation functions (alloc_counter.cpp); a CountAllocations
// scope counts only what its own thread allocates while it is open, so the test framework's
// and the benchmark library's own allocations outside it are never counted.

#include <cstddef>

namespace engine::test {

/// Counts the allocations made on this thread while it is alive.
class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    /// Allocations counted so far in this scope.
    [[nodiscard]] std::size_t count() const;

private:
    std::size_t start_;
};

/// Every allocation this thread has made so far; the difference of two readings is what was
/// allocated in between.
[[nodiscard]] std::size_t AllocationCount();

}  // namespace engine::test
