// Every form of new and delete is replaced together, so memory always goes back through the
// matching function (the sanitizer build checks that pairing).

#include "tests/particles/alloc_probe.h"

#include <cstdlib>
#include <new>

namespace {

// Counts heap allocations per thread by replacing the global allocation operators. Each form of
// new goes through Allocate or AllocateAligned, which add to a thread-local count while a probe is
// open, and each form of delete hands the memory to free. A probe remembers the count at its start
// and reports the difference.
thread_local bool gCounting = false;
// Never reset, as open probes hold earlier values of it.
thread_local std::size_t gCount = 0;

void* Allocate(std::size_t size) {
    // Counted before the attempt, so a failed allocation counts too.
    if (gCounting) ++gCount;
    // A request for zero bytes asks for one, because malloc(0) may return null and that would look
    // like a failure.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (gCounting) ++gCount;
    const auto alignment = static_cast<std::size_t>(align);
    void* p = nullptr;
    // posix_memalign accepts only multiples of the pointer size, so smaller alignments are raised:
    // 4 becomes 8 where pointers take 8 bytes.
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                       size ? size : 1) == 0) {
        return p;
    }
    throw std::bad_alloc();
}

// Turns the exception into the null result that nothrow callers expect.
template <class F>
void* NoThrow(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace engine::test {

AllocProbe::AllocProbe() : start_(gCount), wasCounting_(gCounting) { gCounting = true; }
// Restores the earlier state instead of switching off, so closing an inner probe leaves an outer
// one counting.
AllocProbe::~AllocProbe() { gCounting = wasCounting_; }
std::size_t AllocProbe::count() const { return gCount - start_; }

}  // namespace engine::test

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return NoThrow([n] { return Allocate(n); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return NoThrow([n] { return Allocate(n); });
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NoThrow([n, a] { return AllocateAligned(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NoThrow([n, a] { return AllocateAligned(n, a); });
}
// free takes memory from both malloc and posix_memalign, so no form of delete needs the size or
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
