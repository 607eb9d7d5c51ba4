#include "allocation_counter.h"

#include <cstdlib>
#include <new>

// Kept in its own file so that the replaced operators are never inlined into code that
// mixes them with the compiler's view of new/delete.
namespace {
bool g_counting = false;
long g_count = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_count;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine::physics::testing {

void StartCountingAllocations() {
    g_count = 0;
    g_counting = true;
}

long StopCountingAllocations() {
    g_counting = false;
    return g_count;
}

}  // namespace engine::physics::testing
