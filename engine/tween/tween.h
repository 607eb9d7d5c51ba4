#pragma once
// Tweens: a value moved from where it is to where it should be over seconds of game time.
//
//   engine::Tween::LocalScale(heart, glm::vec3(0.6f), 0.2f)
//       .SetEase(engine::Ease::OutBack)
//       .OnComplete([&] { engine::Tween::LocalScale(heart, glm::vec3(0.45f), 0.2f); });
//   engine::Tween::PositionX(player, -3.2f, 0.5f);         // world position, x only
//   engine::Tween::Float(material, [&] { return m.alpha; }, [&](float a) { m.alpha = a; },
//                        0.35f, 0.3f);
//   engine::Tween::Kill(heart);                              // every tween of that target
//
// Every tween has a target: the key it is killed, completed and looked up by, and the thing
// whose destruction stops it. A transform tween's target is the object it moves; a float
// tween names any Handled (an object, a component, a data asset). A tween whose target is
// destroyed (its handle empty, or its destruction requested) stops without touching it and
// without running its completion.
//
// Timing, in the tween phase of the frame (after routines, before animation):
// - a tween takes its start value when it is started and first advances in the next frame,
//   also when it is started from another tween's completion;
// - each frame its elapsed time grows by the frame time; it lands exactly on its end value
//   in the frame in which elapsed + kTimeTolerance >= duration (a 0.2 s tween started in
//   frame N ends in frame N + 12 at 1/60 s; a 0-second tween ends in frame N + 1);
// - every running tween's value is applied, in the order the tweens started (two tweens of
//   one value both apply and the later one's value stands), then the completions of the
//   tweens that ended run, in the same order.
//
// Storage is reused: once a tween runs, advancing it allocates nothing. The callbacks a
// tween holds are set when it is started.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"

namespace engine {

class GameObject;
class TweenSystem;

/// A started tween. Empty handles (and handles of tweens that have ended) ignore every call.
/// A handle is valid as long as the world that runs the tween.
class TweenHandle {
public:
    TweenHandle() = default;

    /// The easing curve from the next advance on (out-quad unless set).
    TweenHandle& SetEase(Ease ease);
    /// `f` runs once, in the tween phase of the frame in which the tween reaches its end value
    /// (after every tween's value of that frame is applied), or inside Complete. Never when
    /// the tween is killed or its target destroyed. Exceptions it throws are logged.
    TweenHandle& OnComplete(std::function<void()> f);

    /// Started and neither ended, killed nor stopped by its target's destruction.
    [[nodiscard]] bool IsRunning() const;
    /// Stops this tween where it is; with `complete`, applies its end value and runs its
    /// completion first.
    void Kill(bool complete = false);

    explicit operator bool() const { return IsRunning(); }

private:
    friend class TweenSystem;
    TweenHandle(TweenSystem* system, std::uint32_t slot, std::uint32_t generation)
        : system_(system), slot_(slot), generation_(generation) {}

    TweenSystem* system_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

/// The world's tweens, run in the tweens phase. Installed at start-up
/// (`world.AddSystem<TweenSystem>(world)`, which InstallEngineSystems does).
class TweenSystem : public WorldSystem {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The world's tween system (installed at start-up).
    static TweenSystem& Of(World& world);

    /// A float from `get()` (read now) to `to`, handed to `set` each frame. `seconds` of game
    /// time; negative counts as 0.
    TweenHandle Float(Handled& target, std::function<float()> get, std::function<void(float)> set,
                      float to, float seconds);
    /// The object's local scale, all axes.
    TweenHandle LocalScale(GameObject& object, const glm::vec3& to, float seconds);
    /// One axis (0 x, 1 y, 2 z) of the object's local scale; the others are left alone.
    TweenHandle LocalScaleAxis(GameObject& object, int axis, float to, float seconds);
    /// The object's local position, all axes.
    TweenHandle LocalPosition(GameObject& object, const glm::vec3& to, float seconds);
    /// The object's world position, all axes (its parent may move meanwhile: the value is a
    /// world position each frame).
    TweenHandle Position(GameObject& object, const glm::vec3& to, float seconds);
    /// One axis (0 x, 1 y, 2 z) of the object's world position; the others are left alone.
    TweenHandle PositionAxis(GameObject& object, int axis, float to, float seconds);

    /// Stops every tween of `target` in start order; with `complete`, applies their end
    /// values and then runs their completions, here and now. Returns how many it stopped.
    int Kill(const Handled& target, bool complete = false);
    /// Kill(target, true).
    int Complete(const Handled& target) { return Kill(target, true); }
    /// Whether a tween of `target` is running (started and not yet at its end value).
    [[nodiscard]] bool IsTweening(const Handled& target) const;
    /// Tweens running now.
    [[nodiscard]] std::size_t RunningCount() const;

    /// Makes room for `count` tweens at once, so that even starting them allocates no storage
    /// of the system's own.
    void Reserve(std::size_t count);

    void OnPhase(World& world, FramePhase phase) override;

private:
    friend class TweenHandle;
    struct Record;
    enum class Kind : std::uint8_t;

    TweenHandle Start(Handled& target, Kind kind, int axis, const glm::vec3& from,
                      const glm::vec3& to, float seconds);
    Record& At(std::uint32_t slot) const;
    Record* Find(std::uint32_t slot, std::uint32_t generation) const;
    std::uint32_t AcquireSlot();
    bool Apply(Record& r, float eased, bool atEnd);
    void RunCompletion(std::uint32_t slot);
    void KillOne(std::uint32_t slot, bool complete);
    void ReleaseEnded();

    World& world_;
    // Records live in fixed-size chunks so their addresses never move: a setter or a
    // completion may start tweens while the system is walking them.
    std::vector<std::unique_ptr<Record[]>> chunks_;
    std::uint32_t slotCount_ = 0;
    std::vector<std::uint32_t> free_;    // released slots, reused first
    std::vector<std::uint32_t> order_;   // started tweens in start order (running or ended)
    std::vector<std::uint32_t> ending_;  // this frame's tweens that reached their end
    ScratchPool<std::uint32_t> killScratch_;
    std::size_t running_ = 0;
    bool endedPending_ = false;  // order_ holds ended records to release
};

/// Tweens in the current world (World::Current()). Without a world they return empty handles.
namespace Tween {

/// See TweenSystem::Float.
TweenHandle Float(Handled& target, std::function<float()> get, std::function<void(float)> set,
                  float to, float seconds);
/// The local scale, all axes, in `seconds` of game time.
TweenHandle LocalScale(GameObject& object, const glm::vec3& to, float seconds);
/// The local scale's x, y or z alone.
TweenHandle LocalScaleX(GameObject& object, float to, float seconds);
TweenHandle LocalScaleY(GameObject& object, float to, float seconds);
TweenHandle LocalScaleZ(GameObject& object, float to, float seconds);
/// The local position, all axes.
TweenHandle LocalPosition(GameObject& object, const glm::vec3& to, float seconds);
/// The world position, all axes (a UI object's world position is in screen pixels).
TweenHandle Position(GameObject& object, const glm::vec3& to, float seconds);
/// The world position's x, y or z alone.
TweenHandle PositionX(GameObject& object, float to, float seconds);
TweenHandle PositionY(GameObject& object, float to, float seconds);
TweenHandle PositionZ(GameObject& object, float to, float seconds);

/// Stops every tween of `target`; with `complete` they jump to their end values and their
/// completions run, inside this call. Returns how many were stopped.
int Kill(const Handled& target, bool complete = false);
/// Kill(target, true).
int Complete(const Handled& target);
/// Whether `target` has a running tween.
[[nodiscard]] bool IsTweening(const Handled& target);

}  // namespace Tween
}  // namespace engine
