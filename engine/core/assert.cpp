/*
 * Holds the process's handler for failed assertions, whose answer decides whether to abort.
 */
#include "engine/core/assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

bool DefaultHandler(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    return true;
}

std::atomic<AssertHandler> gHandler{&DefaultHandler};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    // Null becomes the default, so the stored pointer can be called unchecked; passing the
    // returned handler back restores it.
    return gHandler.exchange(handler ? handler : &DefaultHandler);
}

namespace detail {

void AssertFailed(const char* condition, const char* file, int line) {
    if (gHandler.load()(condition, file, line)) std::abort();
}

}  // namespace detail
}  // namespace engine
