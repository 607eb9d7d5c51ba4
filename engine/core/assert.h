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

namespace engine {

/// Told of a failed assertion; returns whether to abort.
using AssertHandler = bool (*)(const char* condition, const char* file, int line);

/// Installs `handler` (nullptr: the default one) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);

namespace detail {
/// Calls the handler and aborts if it says so. Out of line, so an assertion costs a compare
/// and a call that is never taken.
void AssertFailed(const char* condition, const char* file, int line);
}  // namespace detail

}  // namespace engine

#if !defined(NDEBUG) || defined(ENGINE_ENABLE_ASSERTS)
#define ENGINE_ASSERTS_ENABLED 1
#define ENGINE_ASSERT(condition)                                                  \
    do {                                                                          \
        if (!(condition)) ::engine::detail::AssertFailed(#condition, __FILE__, __LINE__); \
    } while (false)
#else
#define ENGINE_ASSERTS_ENABLED 0
#define ENGINE_ASSERT(condition) \
    do {                         \
        (void)sizeof(condition); \
    } while (false)
#endif
