#pragma once
// Counts heap allocations made through the global operator new while a probe is open. The
// test program links alloc_probe.cpp, which replaces the global allocation functions.

#include <cstddef>

namespace engine::test {

/// Allocations made on this thread between its construction and count().
class AllocProbe {
public:
    AllocProbe();
    ~AllocProbe();
    AllocProbe(const AllocProbe&) = delete;
    AllocProbe& operator=(const AllocProbe&) = delete;
    [[nodiscard]] std::size_t count() const;

private:
    std::size_t start_;
    bool wasCounting_;
};

}  // namespace engine::test
