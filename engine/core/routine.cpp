/*
 * Keeps each started coroutine in a numbered slot and drives it from two phases per frame. Start
 * fills a slot and runs the first step; a co_await then queues a Wait through Enqueue, and the
 * phase functions pass the waits that are due to Resume, which calls Finish once the coroutine is
 * done or was stopped during the step. Slots are reused, so waits and handles carry the slot's
 * generation and go stale when Finish raises it. BeginFrame has to run before a frame's phases,
 * because waits are compared with the frame number it sets.
 */
#include "engine/core/routine.h"

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The coroutine held so far is destroyed first, or its frame would leak; the
        // self-assignment test keeps that from destroying the one being moved.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
    // Slot 0 is never handed out, so a default-made handle reads as not running.
    if (!scheduler_ || slot_ == 0 || slot_ >= scheduler_->slots_.size()) return false;
    const auto& slot = scheduler_->slots_[slot_];
    return slot.generation == generation_ && slot.alive;
}

void RoutineHandle::Stop() const {
    if (!IsRunning()) return;
    auto& slot = scheduler_->slots_[slot_];
    slot.alive = false;
    // A coroutine may only be destroyed while suspended. One that stops itself is just marked
    // here, and Resume finishes it when the current step returns.
    if (!slot.running) scheduler_->Finish(slot_);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Enqueue(h, RoutineScheduler::WaitKind::NextFrame, 0.0);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Enqueue(h, RoutineScheduler::WaitKind::EndOfFrame, 0.0);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Enqueue(h, RoutineScheduler::WaitKind::Seconds, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::uint32_t index;
    // A reused slot already has a new generation from Finish, so handles to its former routine do
    // not match the new one.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slots_.emplace_back();
        index = static_cast<std::uint32_t>(slots_.size() - 1);
    }
    Slot& slot = slots_[index];
    slot.handle = h;
    slot.owner = Ref<Component>(&owner);
    slot.alive = true;
    slot.running = false;
    h.promise().scheduler = this;
    h.promise().slot = index;
    // Built before the first step, because that step may start other routines and grow slots_,
    // leaving `slot` dangling, or may run to its end, after which this handle must read as not
    // running.
    const RoutineHandle result(this, index, slot.generation);
    Resume(index);
    return result;
}

void RoutineScheduler::Enqueue(Routine::Handle h, WaitKind kind, double seconds) {
    const std::uint32_t index = h.promise().slot;
    Wait w{index, slots_[index].generation, kind, frame_, 0.0, seconds};
    if (kind == WaitKind::EndOfFrame) {
        endWaits_.push_back(w);
    } else {
        frameWaits_.push_back(w);
    }
}

bool RoutineScheduler::IsCurrent(const Wait& w) const {
    const Slot& slot = slots_[w.slot];
    return slot.generation == w.generation && slot.alive;
}

void RoutineScheduler::Resume(std::uint32_t index) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].running = true;
    h.resume();
    // The slot vector may have grown while the routine ran; index again.
    Slot& slot = slots_[index];
    slot.running = false;
    if (h.done()) {
        if (std::exception_ptr error = h.promise().error) {
            std::string what = "unknown exception";
            // Rethrowing is how the message is reached, since an exception_ptr gives no access to
            // the exception it holds.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Component* owner = slot.owner.Get();
            std::string text = "Exception in a routine";
            if (owner) text += " of " + owner->Describe();
            text += ": " + what;
            Log::Error("engine", text);
        }
        Finish(index);
    } else if (!slot.alive) {
        Finish(index);
    }
}

void RoutineScheduler::Finish(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (slot.handle) slot.handle.destroy();
    slot.handle = nullptr;
    slot.owner.Reset();
    slot.alive = false;
    // Waits still queued for this slot are not searched for; the new generation makes IsCurrent
    // reject them when their phase comes.
    ++slot.generation;
    freeSlots_.push_back(index);
}

void RoutineScheduler::BeginFrame(std::uint64_t frame) {
    frame_ = frame;
}

void RoutineScheduler::RunFramePhase(double dt) {
    // Decide who is ready first, then resume: waits begun while resuming land behind the
    // ones still waiting, so the queue stays in the order the waits began.
    ready_.clear();
    scratch_.swap(frameWaits_);
    frameWaits_.clear();
    for (Wait& w : scratch_) {
        if (!IsCurrent(w)) continue;
        // A wait begun in this frame is kept without counting dt. With a dt of 0.25, a 0.5 s wait
        // begun in frame 10 reaches 0.25 in frame 11 and resumes in frame 12.
        if (w.beganFrame >= frame_) {
            frameWaits_.push_back(w);
            continue;
        }
        bool isReady = true;
        if (w.kind == WaitKind::Seconds) {
            w.elapsed += dt;
            isReady = w.elapsed + kTimeTolerance >= w.seconds;
        }
        if (isReady) {
            ready_.push_back(w);
        } else {
            frameWaits_.push_back(w);
        }
    }
    scratch_.clear();
    for (const Wait& w : ready_) {
        // Checked again because a routine resumed earlier in this loop may have stopped this one.
        if (IsCurrent(w)) Resume(w.slot);
    }
    ready_.clear();
}

void RoutineScheduler::RunEndOfFramePhase() {
    // Waits begun during this phase stay queued for the end of the next frame.
    scratch_.swap(endWaits_);
    endWaits_.clear();
    for (const Wait& w : scratch_) {
        if (IsCurrent(w)) Resume(w.slot);
    }
    scratch_.clear();
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    const HandleId id = owner.Id();
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.alive && slot.owner.Id() == id) {
            slot.alive = false;
            // A routine that deactivates its own component is inside its step here, so it is left
            // for Resume to finish.
            if (!slot.running) Finish(i);
        }
    }
}

// Cleared slots keep their generation and do not go to freeSlots_, so a later Start does not reuse
// them and old handles to them stay not running.
void RoutineScheduler::Clear() {
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
        if (slots_[i].handle) {
            slots_[i].handle.destroy();
            slots_[i].handle = nullptr;
        }
        slots_[i].alive = false;
    }
    frameWaits_.clear();
    endWaits_.clear();
}

// Counts suspended routines too, but not one that was stopped and is still in its last step.
std::size_t RoutineScheduler::RunningCount() const {
    std::size_t n = 0;
    for (std::uint32_t i = 1; i < slots_.size(); ++i) n += slots_[i].alive ? 1 : 0;
    return n;
}

}  // namespace engine
