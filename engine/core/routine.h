#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   Routine Blink(float seconds) {
//       EndOfFrame wait;               // one wait object may be awaited again and again
//       co_await wait;                 // resumes at the end of this frame
//       co_await NextFrame{};          // resumes in the next frame's routine phase
//       co_await WaitSeconds{seconds}; // seconds of game time, counted from the next frame
//   }
//   RoutineHandle h = StartRoutine(Blink(1.0f));   // inside a component
//
// A routine's first step runs at once, inside StartRoutine. It then resumes from the frame
// loop: next-frame and seconds waits in the routine phase, end-of-frame waits at the end of
// the frame, each kind in the order the waits began. A routine stops for good when its
// component's object is deactivated or destroyed, or when it is stopped through its handle.
//
// The scheduler keeps ready handles in queues and resumes them from a plain loop: no
// symmetric transfer, which the browser build cannot compile.

#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/handle.h"

namespace engine {

/// A duration d has elapsed when elapsed + kTimeTolerance >= d, everywhere in the engine
/// (waits, tweens, delayed destruction, the physics accumulator). The microsecond absorbs
/// the rounding of durations the game holds as 32-bit floats: 72 frames of 1/60 s are 1.2 s.
inline constexpr double kTimeTolerance = 1e-6;

class Component;
class RoutineScheduler;

/// The return type of a timed routine. Holds the suspended coroutine until StartRoutine
/// takes it over; a Routine that is never started is destroyed unrun.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

/// Identifies a started routine; reads as not running once it has finished or stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    [[nodiscard]] bool IsRunning() const;
    /// Stops the routine for good (it is not resumed again). Safe on a finished routine.
    void Stop() const;
    explicit operator bool() const { return IsRunning(); }
    friend bool operator==(RoutineHandle a, RoutineHandle b) {
        return a.scheduler_ == b.scheduler_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }

private:
    friend class RoutineScheduler;
    RoutineHandle(RoutineScheduler* s, std::uint32_t slot, std::uint32_t gen)
        : scheduler_(s), slot_(slot), generation_(gen) {}
    RoutineScheduler* scheduler_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

/// Resumes in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame (or of the next frame, when the wait begins
/// during the end-of-frame phase itself).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes once this many seconds of game time have elapsed, counted from the frame after
/// the one in which the wait began (so it never resumes in the same frame).
struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Owns every running routine of one world and resumes them from the frame loop.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs the routine's first step now, on behalf of the owner. The caller has already
    /// checked that the owner may run routines.
    RoutineHandle Start(Component& owner, Routine routine);

    /// Tells the scheduler which frame is running (waits remember the frame they began in).
    void BeginFrame(std::uint64_t frame);
    /// Routine phase: resumes next-frame waits begun before this frame and seconds waits
    /// whose time has elapsed, in the order the waits began. `dt` is the frame time.
    void RunFramePhase(double dt);
    /// End-of-frame phase: resumes end-of-frame waits begun before this phase started.
    void RunEndOfFramePhase();

    /// Stops every routine owned by the component (deactivation, destruction).
    void StopAllOf(const Component& owner);
    /// Destroys every routine (world shutdown).
    void Clear();

    [[nodiscard]] std::size_t RunningCount() const;

private:
    friend class RoutineHandle;
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend struct WaitSeconds;

    enum class WaitKind : std::uint8_t { NextFrame, Seconds, EndOfFrame };

    struct Slot {
        Routine::Handle handle;
        Ref<Component> owner;
        std::uint32_t generation = 1;
        bool alive = false;
        bool running = false;  // inside resume(): stopping it must wait until it suspends
    };
    struct Wait {
        std::uint32_t slot;
        std::uint32_t generation;
        WaitKind kind;
        std::uint64_t beganFrame;
        double elapsed;
        double seconds;
    };

    void Enqueue(Routine::Handle h, WaitKind kind, double seconds);
    void Resume(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    bool IsCurrent(const Wait& w) const;

    std::vector<Slot> slots_ = std::vector<Slot>(1);  // slot 0 unused
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Wait> frameWaits_;  // next-frame and seconds waits, in the order begun
    std::vector<Wait> endWaits_;
    std::vector<Wait> scratch_;
    std::vector<Wait> ready_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
