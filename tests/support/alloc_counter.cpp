// Replaces the global allocation functions with ones that count every allocation of the
// calling thread. Every form of new and delete is replaced together, so memory always goes
// back through the matching function (the sanitizer build checks that pairing).

#include "tests/support/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

// The new operators below end in Allocate or AllocateAligned, which raise this counter before
// asking for memory, while the delete operators free and leave it unchanged. CountAllocations
// subtracts the reading taken at its construction, so scopes can nest without resetting anything.
// The counter is per thread and needs no lock, but a scope must be read on the thread that opened
// it.
thread_local std::size_t gCount = 0;

void* Allocate(std::size_t size) {
    // Counted before the attempt, so a request that then fails still counts.
    ++gCount;
    // malloc(0) may return null, which would look like exhaustion here; a zero-size new must yield
    // a non-null pointer.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++gCount;
    const auto alignment = static_cast<std::size_t>(align);
    void* p = nullptr;
    // posix_memalign requires at least pointer alignment: with 8-byte pointers, a request for 4 is
    // raised to 8.
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                       size ? size : 1) == 0) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace engine::test {

CountAllocations::CountAllocations() : start_(gCount) {}
CountAllocations::~CountAllocations() = default;
std::size_t CountAllocations::count() const {
    // Opened at 10 and read at 13 gives 3, even if those blocks were already freed.
    return gCount - start_;
}

std::size_t AllocationCount() {
    return gCount;
}

}  // namespace engine::test

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// The alignment can be ignored because posix_memalign memory is released with plain free.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
// Runs when a constructor throws after the matching aligned nothrow new.
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
