#pragma once
// Assertions for programmer errors: an index out of range, a call in a state the function
// assumes it is never called in. They are compiled in where NDEBUG is not defined (the debug
// and sanitizer builds, which the tests run) and cost nothing in a release build.
//
//   ENGINE_ASSERT(slot < slotCount_);
//
// Never for designer data or player input (those are checked and logged with a clear message,
// whatever the build), and never for a stale handle: a handle that reads as empty is normal.
//
// A failed assertion calls the installed handler with the condition's text, the file and the
// line; when the handler returns true the program aborts (the default handler prints the
// three to stderr first). A tool or a test may install its own, for instance one that throws.
// The handler is one for the whole process, like the abort it stands in front of.

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {

/// Told of a failed assertion; returns whether to abort.
using AssertHandler = bool (*)(const char* condition, const char* file, int line);

namespace detail {
inline bool DefaultAssertHandler(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    return true;
}
// Header-only, so the libraries below the engine core (physics) assert too.
inline std::atomic<AssertHandler> gAssertHandler{&DefaultAssertHandler};

/// Calls the handler and aborts if it says so; kept out of the caller's hot path.
[[gnu::cold, gnu::noinline]] inline void AssertFailed(const char* condition, const char* file,
                                                      int line) {
    if (gAssertHandler.load()(condition, file, line)) std::abort();
}
}  // namespace detail

/// Installs `handler` (nullptr: the default one) and returns the one it replaces.
inline AssertHandler SetAssertHandler(AssertHandler handler) {
    return detail::gAssertHandler.exchange(handler ? handler : &detail::DefaultAssertHandler);
}

}  // namespace engine

#if !defined(NDEBUG) || defined(ENGINE_ENABLE_ASSERTS)
#define ENGINE_ASSERTS_ENABLED 1
#define ENGINE_ASSERT(condition)                                                          \
    do {                                                                                  \
        if (!(condition)) ::engine::detail::AssertFailed(#condition, __FILE__, __LINE__); \
    } while (false)
#else
#define ENGINE_ASSERTS_ENABLED 0
#define ENGINE_ASSERT(condition) \
    do {                         \
        (void)sizeof(condition); \
    } while (false)
#endif
