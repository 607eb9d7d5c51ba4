/*
 * Runs tweens as pooled records: starting one writes a record and appends its slot to a
 * start-ordered list, and the tweens phase walks that list to move the values and then run
 * completions. Handles carry a slot and a generation, so a handle to a finished tween stops
 * resolving once its slot is released for reuse. Killing or ending a tween just marks its record;
 * slots are recycled at the start and end of the phase, which lets setters and completions start
 * or kill tweens in the middle of a walk. The free functions at the end forward to the current
 * world's system.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

namespace {

// The shift and the mask in At split a slot into chunk and index. With 128 records a chunk, slot
// 300 is chunk 2, index 44.
constexpr std::uint32_t kChunkShift = 7;
constexpr std::uint32_t kChunkSize = 1u << kChunkShift;

// How a target's "destruction requested" flag is read; decided once, when the tween starts,
// so the per-frame walk needs no dynamic_cast.
enum class TargetKind : std::uint8_t { Object, Component, Other };

// A record goes from Running to Ended, by way of Ending if it reaches its end value, and then to
// Free. Find resolves Running and Ending, so a handle can still kill a tween or set its completion
// while that completion is waiting its turn.
enum class State : std::uint8_t {
    Free,     // in the free list
    Running,  // advancing each frame
    Ending,   // reached its end value; its completion has not run yet
    Ended,    // done (ended, killed or stopped); released at the next phase boundary
};

}  // namespace

enum class TweenSystem::Kind : std::uint8_t { Float, LocalScale, LocalPosition, Position };

// Start fills in every field except the generation and the two callbacks, which are handled by
// ReleaseEnded, Float and OnComplete.
struct TweenSystem::Record {
    HandleId target;
    TargetKind targetKind = TargetKind::Other;
    Kind kind = Kind::Float;
    std::int8_t axis = -1;  // -1: every axis; 0..2 one axis (its value travels in .x)
    State state = State::Free;
    Ease ease = kDefaultEase;
    // Starts at 1, so the generation 0 of a default handle matches no fresh record. It goes up by
    // one at each release.
    std::uint32_t generation = 1;
    std::uint64_t startFrame = 0;
    double elapsed = 0.0;
    float duration = 0.0f;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    std::function<void(float)> set;
    std::function<void()> onComplete;
};

namespace {

// The live target of a record, or nullptr once its handle is empty or its destruction has
// been requested.
template <class R>
Handled* LiveTarget(const R& r) {
    // The handle is resolved anew on each call because the target may have gone since the last
    // frame. The static casts below rely on targetKind having been set from dynamic_cast in Start.
    Handled* h = Ref<Handled>::FromId(r.target).Get();
    if (!h) return nullptr;
    switch (r.targetKind) {
        case TargetKind::Object:
            return static_cast<GameObject*>(h)->IsDestroyed() ? nullptr : h;
        case TargetKind::Component:
            return static_cast<Component*>(h)->IsDestroyed() ? nullptr : h;
        case TargetKind::Other:
            break;
    }
    return h;
}

// The slower check with dynamic_cast, made once per start, before a record with a stored
// targetKind exists.
bool IsGone(const Handled& target) {
    if (const auto* o = dynamic_cast<const GameObject*>(&target)) return o->IsDestroyed();
    if (const auto* c = dynamic_cast<const Component*>(&target)) return c->IsDestroyed();
    return false;
}

// Turns -1 into 0, for example. A zero duration counts as reached at the first advance, so OnPhase
// does not divide by it.
float Duration(float seconds) {
    return seconds > 0.0f ? seconds : 0.0f;
}  // NaN counts as 0

}  // namespace

// --- TweenHandle -------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (system_) {
        if (auto* r = system_->Find(slot_, generation_)) r->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> f) {
    if (system_) {
        // Replaces an earlier callback. A callback cannot replace itself through its own handle
        // while it runs: RunCompletion has already marked the record Ended, so Find returns
        // nullptr.
        if (auto* r = system_->Find(slot_, generation_)) r->onComplete = std::move(f);
    }
    return *this;
}

// Stricter than Find: a tween that has reached its end value but still awaits its completion is
// not running.
bool TweenHandle::IsRunning() const {
    if (!system_) return false;
    const auto* r = system_->Find(slot_, generation_);
    return r && r->state == State::Running;
}

void TweenHandle::Kill(bool complete) {
    if (system_ && system_->Find(slot_, generation_)) system_->KillOne(slot_, complete);
}

// --- TweenSystem ---------------------------------------------------------------------------

TweenSystem::TweenSystem(World& world) : WorldSystem({FramePhase::Tweens}), world_(world) {}
// Defined here because destroying the chunks needs the complete Record type, which the header only
// declares.
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Of(World& world) {
    return world.System<TweenSystem>();
}

// The returned reference stays valid while other tweens start, since growth adds chunks and leaves
// existing records in place.
TweenSystem::Record& TweenSystem::At(std::uint32_t slot) const {
    ENGINE_ASSERT(slot < slotCount_);
    return chunks_[slot >> kChunkShift][slot & (kChunkSize - 1)];
}

// The generation check rejects a handle whose slot has been released, even if another tween now
// uses it.
TweenSystem::Record* TweenSystem::Find(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slotCount_) return nullptr;
    Record& r = At(slot);
    if (r.generation != generation) return nullptr;
    return r.state == State::Running || r.state == State::Ending ? &r : nullptr;
}

// Takes the most recently released slot first. With none free it takes the next unused slot,
// adding a chunk when the present ones are full: with one chunk, the start that needs slot 128
// adds the second.
std::uint32_t TweenSystem::AcquireSlot() {
    if (!free_.empty()) {
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    if (slotCount_ == chunks_.size() * kChunkSize) {
        chunks_.push_back(std::make_unique<Record[]>(kChunkSize));
    }
    return slotCount_++;
}

// Rounds up to whole chunks: 200 tweens need two chunks, 256 records. slotCount_ stays as it is,
// so AcquireSlot hands the new records out later.
void TweenSystem::Reserve(std::size_t count) {
    while (chunks_.size() * kChunkSize < count) {
        chunks_.push_back(std::make_unique<Record[]>(kChunkSize));
    }
    order_.reserve(count);
    ending_.reserve(count);
    free_.reserve(count);
}

TweenHandle TweenSystem::Start(Handled& target, Kind kind, int axis, const glm::vec3& from,
                               const glm::vec3& to, float seconds) {
    // A target already on its way out would be stopped untouched at the first advance.
    if (IsGone(target)) return {};
    const std::uint32_t slot = AcquireSlot();
    Record& r = At(slot);
    // Keeps the id, not a pointer, so a target destroyed later is noticed by LiveTarget.
    r.target = target.Id();
    if (dynamic_cast<GameObject*>(&target)) {
        r.targetKind = TargetKind::Object;
    } else if (dynamic_cast<Component*>(&target)) {
        r.targetKind = TargetKind::Component;
    } else {
        r.targetKind = TargetKind::Other;
    }
    r.kind = kind;
    r.axis = static_cast<std::int8_t>(axis);
    r.state = State::Running;
    r.ease = kDefaultEase;
    // OnPhase skips the tween until the frame count has passed this value.
    r.startFrame = world_.frameCount();
    r.elapsed = 0.0;
    r.duration = Duration(seconds);
    r.from = from;
    r.to = to;
    // May reallocate order_ while OnPhase or Kill is walking it, which is why those loops use an
    // index and not iterators.
    order_.push_back(slot);
    ++running_;
    return {this, slot, r.generation};
}

TweenHandle TweenSystem::Float(Handled& target, std::function<float()> get,
                               std::function<void(float)> set, float to, float seconds) {
    // Without a getter the tween starts at its end value, so the setter receives `to` throughout.
    const float from = get ? get() : to;
    TweenHandle h =
        Start(target, Kind::Float, 0, glm::vec3(from, 0, 0), glm::vec3(to, 0, 0), seconds);
    // Start returns an empty handle when the target is being destroyed; there is then no record to
    // hold the setter.
    if (h.system_) At(h.slot_).set = std::move(set);
    return h;
}

TweenHandle TweenSystem::LocalScale(GameObject& object, const glm::vec3& to, float seconds) {
    return Start(object, Kind::LocalScale, -1, object.transform().localScale(), to, seconds);
}

TweenHandle TweenSystem::LocalScaleAxis(GameObject& object, int axis, float to, float seconds) {
    // The clamp also keeps -1 from reaching Start, where it would mean every axis. An axis of 5
    // becomes 2.
    axis = std::clamp(axis, 0, 2);
    const float from = object.transform().localScale()[axis];
    return Start(object, Kind::LocalScale, axis, glm::vec3(from, 0, 0), glm::vec3(to, 0, 0),
                 seconds);
}

TweenHandle TweenSystem::LocalPosition(GameObject& object, const glm::vec3& to, float seconds) {
    return Start(object, Kind::LocalPosition, -1, object.transform().localPosition(), to, seconds);
}

TweenHandle TweenSystem::Position(GameObject& object, const glm::vec3& to, float seconds) {
    return Start(object, Kind::Position, -1, object.transform().position(), to, seconds);
}

TweenHandle TweenSystem::PositionAxis(GameObject& object, int axis, float to, float seconds) {
    axis = std::clamp(axis, 0, 2);
    const float from = object.transform().position()[axis];
    return Start(object, Kind::Position, axis, glm::vec3(from, 0, 0), glm::vec3(to, 0, 0), seconds);
}

// Writes one value to the target, or returns false and writes nothing if the target is gone.
bool TweenSystem::Apply(Record& r, float eased, bool atEnd) {
    Handled* target = LiveTarget(r);
    if (!target) return false;
    // The end value is taken as it stands, because from + (to - from) can miss it through
    // rounding. Before that, from 2 to 6 at eased 0.5 gives 4.
    const glm::vec3 v = atEnd ? r.to : r.from + (r.to - r.from) * eased;
    if (r.kind == Kind::Float) {
        // A setter may kill its own tween: that marks the record but leaves r.set in place until
        // release, so the function is not destroyed while it runs.
        if (r.set) world_.Guard(*target, "tween", [&] { r.set(v.x); });
        return true;
    }
    // The cast holds because each kind other than Float is started by a method that takes a
    // GameObject.
    Transform& t = static_cast<GameObject*>(target)->transform();
    switch (r.kind) {
        case Kind::LocalScale:
            if (r.axis < 0) {
                t.SetLocalScale(v);
            } else {
                // The other axes are read afresh each time, so changes made to them by other code
                // or by another tween are kept.
                glm::vec3 s = t.localScale();
                s[r.axis] = v.x;
                t.SetLocalScale(s);
            }
            break;
        case Kind::LocalPosition:
            if (r.axis < 0) {
                t.SetLocalPosition(v);
            } else {
                glm::vec3 p = t.localPosition();
                p[r.axis] = v.x;
                t.SetLocalPosition(p);
            }
            break;
        case Kind::Position: {
            // The parent's matrix once, and its affine inverse: cheaper than position() and
            // SetPosition(), which walk the parents and invert a general matrix each.
            const Transform* parent = t.parent();
            // Without a parent, local and world position are the same, so no matrix is needed.
            if (!parent) {
                glm::vec3 p = t.localPosition();
                if (r.axis < 0)
                    p = v;
                else
                    p[r.axis] = v.x;
                t.SetLocalPosition(p);
                break;
            }
            const glm::mat4 m = parent->LocalToWorld();
            glm::vec3 world = v;
            if (r.axis >= 0) {
                // Finds the present world position, replaces one axis and converts back to local
                // space. With an unrotated, unscaled parent at (10, 0, 0) and local (1, 2, 3), the
                // world position is (11, 2, 3); an x value of 15 makes it (15, 2, 3), which is
                // local (5, 2, 3).
                world = glm::vec3(m * glm::vec4(t.localPosition(), 1.0f));
                world[r.axis] = v.x;
            }
            t.SetLocalPosition(glm::vec3(glm::affineInverse(m) * glm::vec4(world, 1.0f)));
            break;
        }
        // Dealt with before the switch; listed so that the switch names every kind.
        case Kind::Float:
            break;
    }
    return true;
}

// Runs a completion at most once. The state becomes Ended before the callback is called, so a kill
// or complete made from inside it, or a second request for the same slot, finds nothing left to
// do.
void TweenSystem::RunCompletion(std::uint32_t slot) {
    Record& r = At(slot);
    if (r.state != State::Ending) return;  // killed or completed meanwhile
    r.state = State::Ended;
    endedPending_ = true;
    if (!r.onComplete) return;
    // The record stays put until the next phase boundary, so the callback may start, kill or
    // complete tweens (this one included) while it runs from here.
    if (Handled* target = Ref<Handled>::FromId(r.target).Get()) {
        world_.Guard(*target, "tween completion", [&r] { r.onComplete(); });
        return;
    }
    // The target's handle no longer resolves, so there is no object to pass to Guard, and
    // exceptions are caught and logged here instead.
    try {
        r.onComplete();
    } catch (const std::exception& e) {
        Log::Error("engine", std::string("Exception in tween completion: ") + e.what());
    } catch (...) {
        Log::Error("engine", "Exception in tween completion: unknown exception");
    }
}

// Completing a running tween marks it Ending, applies the end value, then runs the completion.
// Completing one that is already Ending just runs its completion early; the phase's own later call
// then sees Ended and returns.
void TweenSystem::KillOne(std::uint32_t slot, bool complete) {
    Record& r = At(slot);
    if (r.state == State::Running) {
        // Lowered on leaving Running, whichever way that happens, so a tween already Ending must
        // not be counted again.
        --running_;
        if (complete) {
            r.state = State::Ending;
            Apply(r, 1.0f, true);
        } else {
            r.state = State::Ended;
        }
    } else if (r.state == State::Ending && !complete) {
        r.state = State::Ended;
    }
    endedPending_ = true;
    if (complete) RunCompletion(slot);
}

int TweenSystem::Kill(const Handled& target, bool complete) {
    const HandleId id = target.Id();
    // A completion run from here may kill again: each call borrows its own list.
    Borrowed<std::uint32_t> hitScratch(killScratch_);
    std::vector<std::uint32_t>& hits = *hitScratch;
    // The slots are gathered before anything is changed, because setters and completions called
    // below may add to order_. Tweens they start for this target are not part of this kill.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const Record& r = At(order_[i]);
        if (r.target == id && (r.state == State::Running || r.state == State::Ending)) {
            hits.push_back(order_[i]);
        }
    }
    if (hits.empty()) return 0;
    endedPending_ = true;
    // Every end value first, then the completions, as in a frame.
    for (std::uint32_t slot : hits) {
        Record& r = At(slot);
        // The state is checked again because the setter of an earlier hit may have killed or
        // completed this tween.
        if (r.state == State::Running) {
            --running_;
            r.state = complete ? State::Ending : State::Ended;
            if (complete) Apply(r, 1.0f, true);
        } else if (!complete) {
            r.state = State::Ended;
        }
    }
    if (complete) {
        for (std::uint32_t slot : hits) RunCompletion(slot);
    }
    // Counts the tweens gathered above, including those that were Ending.
    return static_cast<int>(hits.size());
}

bool TweenSystem::IsTweening(const Handled& target) const {
    const HandleId id = target.Id();
    for (std::uint32_t slot : order_) {
        const Record& r = At(slot);
        // Ending does not count, so a completion that asks about its own target gets false unless
        // another tween of it is running.
        if (r.target == id && r.state == State::Running) return true;
    }
    return false;
}

std::size_t TweenSystem::RunningCount() const {
    return running_;
}

// Recycles ended records and closes the gaps in order_ while keeping start order: {4, 7, 2} with 7
// ended becomes {4, 2}, and slot 7 joins the free list. It is called from OnPhase outside the
// walks, so no record is recycled while its callback is running.
void TweenSystem::ReleaseEnded() {
    if (!endedPending_) return;
    endedPending_ = false;
    std::size_t out = 0;
    for (std::uint32_t slot : order_) {
        Record& r = At(slot);
        if (r.state == State::Ended) {
            r.state = State::Free;
            // Dropping the callbacks frees what they captured, and keeps the slot's next tween
            // from inheriting them.
            r.set = nullptr;
            r.onComplete = nullptr;
            // Makes every handle to the finished tween stale before the slot can be handed out
            // again.
            ++r.generation;
            free_.push_back(slot);
        } else {
            order_[out++] = slot;
        }
    }
    order_.resize(out);
}

void TweenSystem::OnPhase(World& world, FramePhase phase) {
    (void)phase;
    // Clears out tweens killed or completed since the last phase before the walk begins.
    ReleaseEnded();
    const std::uint64_t frame = world.frameCount();
    const double dt = world.deltaTimeExact();

    // Values, in start order. Tweens started while this runs sit behind `count`; they were
    // started in this frame and first advance in the next.
    ending_.clear();
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = order_[i];
        Record& r = At(slot);
        // A tween started earlier in this same frame waits as well: started in frame 10, it first
        // gains time in frame 11.
        if (r.state != State::Running || r.startFrame >= frame) continue;
        if (!LiveTarget(r)) {
            r.state = State::Ended;  // stopped by its target's destruction: untouched
            --running_;
            endedPending_ = true;
            continue;
        }
        r.elapsed += dt;
        // The tolerance absorbs rounding. Twelve steps of 1/60 s add up to about 0.2, while a
        // float 0.2 widened to double is about 0.200000003; a bare comparison could end the tween
        // a frame late.
        const bool atEnd = r.elapsed + kTimeTolerance >= static_cast<double>(r.duration);
        const float eased =
            atEnd ? 1.0f
                  : ApplyEase(r.ease,
                              static_cast<float>(r.elapsed / static_cast<double>(r.duration)));
        if (atEnd) {
            // Set before Apply, so that a setter which kills this tween neither lowers running_
            // twice nor lets the completion run.
            r.state = State::Ending;
            --running_;
            ending_.push_back(slot);
        }
        Apply(r, eased, atEnd);
    }

    // Then the completions, in the same order. A completion may start, kill or complete
    // tweens; ending_ is only read here.
    for (std::size_t i = 0; i < ending_.size(); ++i) RunCompletion(ending_[i]);
    // Releases this phase's finished tweens at once, so their slots can be reused before the next
    // phase.
    ReleaseEnded();
}

// --- The facade ----------------------------------------------------------------------------

namespace {
// Finds the system for the facade functions that start tweens. Failure is logged and gives
// nullptr, which they turn into an empty handle that ignores later calls.
TweenSystem* CurrentTweens() {
    World* world = World::Current();
    if (!world) {
        Log::Error("engine", "Tween: there is no world to run tweens in");
        return nullptr;
    }
    auto* tweens = world->GetSystem<TweenSystem>();
    if (!tweens) Log::Error("engine", "Tween: the world has no tween system");
    return tweens;
}
}  // namespace

namespace Tween {

// The getter is not called when there is no system to run the tween.
TweenHandle Float(Handled& target, std::function<float()> get, std::function<void(float)> set,
                  float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->Float(target, std::move(get), std::move(set), to, seconds) : TweenHandle{};
}
TweenHandle LocalScale(GameObject& object, const glm::vec3& to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->LocalScale(object, to, seconds) : TweenHandle{};
}
TweenHandle LocalScaleX(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->LocalScaleAxis(object, 0, to, seconds) : TweenHandle{};
}
TweenHandle LocalScaleY(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->LocalScaleAxis(object, 1, to, seconds) : TweenHandle{};
}
TweenHandle LocalScaleZ(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->LocalScaleAxis(object, 2, to, seconds) : TweenHandle{};
}
TweenHandle LocalPosition(GameObject& object, const glm::vec3& to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->LocalPosition(object, to, seconds) : TweenHandle{};
}
TweenHandle Position(GameObject& object, const glm::vec3& to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->Position(object, to, seconds) : TweenHandle{};
}
TweenHandle PositionX(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->PositionAxis(object, 0, to, seconds) : TweenHandle{};
}
TweenHandle PositionY(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->PositionAxis(object, 1, to, seconds) : TweenHandle{};
}
TweenHandle PositionZ(GameObject& object, float to, float seconds) {
    auto* s = CurrentTweens();
    return s ? s->PositionAxis(object, 2, to, seconds) : TweenHandle{};
}
// Looks the system up without logging: having no world or no tween system just means there is
// nothing to stop, so the result is 0.
int Kill(const Handled& target, bool complete) {
    World* world = World::Current();
    auto* s = world ? world->GetSystem<TweenSystem>() : nullptr;
    return s ? s->Kill(target, complete) : 0;
}
int Complete(const Handled& target) {
    return Kill(target, true);
}
// Answers false, again without logging, when there is no world or no tween system.
bool IsTweening(const Handled& target) {
    World* world = World::Current();
    auto* s = world ? world->GetSystem<TweenSystem>() : nullptr;
    return s && s->IsTweening(target);
}

}  // namespace Tween
}  // namespace engine
