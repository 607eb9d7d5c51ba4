#pragma once
// Animation controllers: named states playing clips on an object's children, switched by
// named triggers.
//
//   auto* legs = dog.AddComponent<engine::AnimationController>();
//   legs->AddState("Idle", idleClip);
//   legs->AddState("Run", backRunClip);
//   legs->AddTransition("Idle", "Run", "Run", 0.1f);    // from, trigger, to, cross-fade s
//   legs->AddTransition("", "Stop", "Idle", 0.2f);      // "" = from any state
//   legs->SetTrigger("Run");                             // takes effect in this frame's
//                                                        // animation phase
//
// The controller is evaluated in the animation phase of every frame (after tweens, before
// the late update) by the AnimationSystem, while it is enabled on an active object:
// 1. the clocks advance by the frame time (× the state's speed) — except that of a state
//    entered since the last evaluation, whose time is 0 in its first evaluation;
// 2. the first transition, in list order, that leaves the current state (or any state) and
//    whose trigger is set fires: its trigger is consumed and its target state is entered at
//    time 0 (also when it is the current state: the state restarts); at most one per frame;
// 3. the pose is applied: every channel (object and property) that the current state — or,
//    while cross-fading, the previous one — animates is written.
//
// Triggers: SetTrigger marks a trigger; it stays set until a transition consumes it or it is
// reset, also while no transition from the current state uses it (so a trigger set just
// before a state that uses it is entered still fires there). Names must be declared in
// `triggers` or used by a transition; others are refused with a warning.
//
// Cross-fade: over `crossFade` seconds the pose blends from the previous state (still
// playing on its own clock) to the new one, linearly (rotations by slerp); halfway through
// the fade the pose is the halfway blend. A transition during a fade blends from the pose
// last applied. A channel that one of the two states does not animate blends from or to its
// rest value: the value it had when the controller first bound it.
//
// Enabling the controller enters its default state at time 0; disabling it drops every set
// trigger and leaves the pose as it is.
//
// States and transitions are read when the controller is enabled and when AddState or
// AddTransition change them; fields edited directly take effect at the next enable. Track
// paths are looked up each time a state is entered; a path that finds no object is skipped
// with a warning.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

/// A named state: a clip played at a speed, looping or once.
struct AnimatorState {
    std::string name;
    /// The clip as designer data; when empty, `inlineClip` plays.
    Ref<AnimationClipAsset> clip;
    /// A clip value, for states built in code.
    AnimationClip inlineClip;
    /// Loop the clip, or play it once and hold its last key. The state loops only when its
    /// clip loops too, so a clip made to play once (a squash) never repeats by default.
    bool loop = true;
    /// Playback speed, 1 = the clip's own timing.
    float speed = 1.0f;
};

/// Fires when `trigger` is set while the current state is `from` ("" = any state).
struct AnimatorTransition {
    std::string from;
    std::string trigger;
    std::string to;
    /// Seconds of game time over which the pose blends to the new state; 0 cuts.
    float crossFade = 0.0f;
};

class AnimationController : public Component {
public:
    AnimationController() { takesFrameSteps_ = false; }
    /// A copy (Instantiate) takes the designer fields only; it binds its own children.
    AnimationController(const AnimationController& other);
    AnimationController& operator=(const AnimationController&) = delete;  // copies are made anew

    // --- Designer fields ---------------------------------------------------------------------

    std::vector<AnimatorState> states;
    /// Declared trigger names (names used by transitions count as declared too).
    std::vector<std::string> triggers;
    std::vector<AnimatorTransition> transitions;
    /// The state entered when the controller is enabled; "" = the first state.
    std::string defaultState;

    // --- Building in code --------------------------------------------------------------------

    /// Adds a state playing `clip` (looping when the clip does).
    AnimatorState& AddState(std::string name, AnimationClip clip, float speed = 1.0f);
    /// Adds a state playing a clip asset (looping when the clip does).
    AnimatorState& AddState(std::string name, AnimationClipAsset& clip, float speed = 1.0f);
    /// Adds a transition; `from` "" = any state.
    void AddTransition(std::string from, std::string trigger, std::string to,
                       float crossFade = 0.0f);

    // --- Operations ----------------------------------------------------------------------------

    /// Marks a trigger; the transition that uses it fires at the next evaluation (this frame's
    /// animation phase when set before it). Unknown names are refused with a warning.
    void SetTrigger(const std::string& name);
    /// Clears a trigger that has not fired yet.
    void ResetTrigger(const std::string& name);
    [[nodiscard]] bool IsTriggerSet(const std::string& name) const;
    /// Makes `stateName` the current state now, cutting to it: its time is 0 in the next
    /// evaluation. Unknown names are refused with a warning.
    void Play(const std::string& stateName) { CrossFade(stateName, 0.0f); }
    /// The same, blending from the pose on screen over `seconds` of game time.
    void CrossFade(const std::string& stateName, float seconds);

    /// The current state's name ("" before one is entered).
    [[nodiscard]] const std::string& CurrentState() const;
    /// Seconds on the current state's clock (scaled by its speed).
    [[nodiscard]] double StateTime() const { return time_; }
    /// A cross-fade is under way.
    [[nodiscard]] bool IsFading() const { return from_ != kNone; }

    /// One evaluation, `dt` seconds after the last: clocks, transitions, pose. The
    /// AnimationSystem calls it in the animation phase.
    void Evaluate(double dt);

    void VisitRefs(RefRemapper& remap) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr int kNone = -1;
    static constexpr int kSnapshot = -2;  // fading from the pose last applied

    struct Channel {
        Ref<GameObject> object;
        AnimProperty property;
        glm::vec3 rest;          // position or scale at binding
        glm::quat restRotation;  // rotation at binding
    };
    struct Pose {
        glm::vec3 value{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Link {
        int from;  // state index or kNone for any state
        int trigger;
        int to;
        float crossFade;
    };

    void RebuildGraph();
    void EnsureGraph();
    [[nodiscard]] int FindState(const std::string& name) const;
    [[nodiscard]] int FindTrigger(const std::string& name) const;
    [[nodiscard]] const AnimationClip& ClipOf(int state) const;
    void Enter(int state, float crossFade);
    void Bind(int state);
    int ChannelFor(GameObject& object, AnimProperty property);
    void ResizePoses();
    void Sample(int state, double time, std::vector<Pose>& pose, std::vector<std::uint8_t>& used);
    void ApplyPose(float weight);

    // Graph, resolved from the designer fields.
    std::vector<Link> links_;
    std::vector<std::string> triggerNames_;
    std::vector<std::uint8_t> triggerSet_;
    bool graphDirty_ = true;

    // Channels and poses; pose vectors are indexed by channel.
    std::vector<Channel> channels_;
    std::vector<std::vector<int>> trackChannels_;  // per state, per track: channel or -1
    std::vector<Pose> current_, previous_, applied_, snapshot_;
    std::vector<std::uint8_t> currentUsed_, previousUsed_, appliedUsed_, snapshotUsed_;

    // Playback.
    int state_ = kNone;
    double time_ = 0.0;
    int from_ = kNone;
    double fromTime_ = 0.0;
    double fadeElapsed_ = 0.0;
    float fadeDuration_ = 0.0f;
    bool fresh_ = false;  // entered since the last evaluation
};

}  // namespace engine
