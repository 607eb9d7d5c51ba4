#pragma once
// The one place that includes the coroutine header. The browser build's standard library
// (libc++ 13) only has <experimental/coroutine>; g++ 12 only has <coroutine>. Everything
// else in the project uses the names below and never mixes the two.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
