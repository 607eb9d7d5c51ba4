#pragma once
// Counts heap allocations made through the global operator new. The test program replaces
// the global allocation functions (alloc_counter.cpp); counting is off unless a
// CountAllocations scope is open, so the test framework's own allocations are never counted.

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
    bool wasCounting_;
};

}  // namespace engine::test
