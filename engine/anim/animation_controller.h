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
// with a warning. A state's speed is read when it is entered, and so is its clip, also to
// see whether it holds still (every track keeps one value all the time, like a dropping at
// rest): such a state, once its pose is written and no fade is under way, is not sampled
// again each frame — the pose it wrote is written again (so it still wins over what others
// set in the frame), its clock runs and its triggers fire as ever. Edit a clip before its
// state plays.
//
// Culling (`culling`): far from every camera a controller need not pose anything. With
// CullPoseWhenFar its clocks, triggers and transitions go on exactly as ever, but no pose is
// written while the object lies out of every camera's reach (a cross-fade is posed all the
// same), and the first animation phase in which it is within reach again writes the pose of
// that frame. The pose it leaves behind when it changes state or is disabled while culled is
// written then, as it would have been. Culled with nothing but its clock to run, it costs
// next to nothing (it sleeps: see AnimationSystem).
// A camera's reach is the distance from it to the corners of its far plane, plus
// `cullRadius` (the room the animated parts take around the object) and twice the way the
// camera moved in its last frame; the test uses each CameraBrain's pose of the last camera
// phase, so a camera cut shows such objects, for the frame of the cut, as last posed. The
// object's position is taken when the controller is enabled and in its first animation
// phase, then refreshed a few controllers per frame: use the mode on objects that stay where
// the level puts them, whose animated parts nothing collides with. Without a camera every
// controller animates.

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

class AnimationSystem;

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

/// Whether a controller poses its object while no camera can see it.
enum class AnimatorCulling : std::uint8_t {
    /// Poses every frame, wherever it is (the default).
    AlwaysAnimate,
    /// Skips the pose (not the clocks, triggers or transitions) while out of every camera's
    /// reach.
    CullPoseWhenFar,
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
    /// Posing far from the cameras; read when the controller is enabled.
    AnimatorCulling culling = AnimatorCulling::AlwaysAnimate;
    /// World units around the object that its animated parts may reach; with
    /// CullPoseWhenFar it widens every camera's reach by this much.
    float cullRadius = 5.0f;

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
    [[nodiscard]] double StateTime() const;
    /// A cross-fade is under way.
    [[nodiscard]] bool IsFading() const { return from_ != kNone; }
    /// Out of every camera's reach as of the last animation phase (CullPoseWhenFar only):
    /// no pose is written then, unless a fade is under way.
    [[nodiscard]] bool IsCulled() const { return culled_; }

    /// One evaluation, `dt` seconds after the last: clocks, transitions, pose. The
    /// AnimationSystem calls it in the animation phase.
    void Evaluate(double dt);

    void VisitRefs(RefRemapper& remap) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    friend class AnimationSystem;  // keeps the culling and list bookkeeping below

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
    // A channel of a pose held still, with the value written each frame.
    struct Held {
        Ref<GameObject> object;
        AnimProperty property;
        Pose pose;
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
    static void Write(const Ref<GameObject>& object, AnimProperty property, const Pose& pose);
    void Hold();
    void CatchUp();
    // Back from the system's sleeping clocks (see AnimationSystem) before anything reads or
    // changes the playback.
    void Wake();

    // Graph, resolved from the designer fields.
    std::vector<Link> links_;
    std::vector<std::string> triggerNames_;
    std::vector<std::uint8_t> triggerSet_;

    // Channels and poses; pose vectors are indexed by channel.
    std::vector<Channel> channels_;
    std::vector<std::vector<int>> trackChannels_;  // per state, per track: channel or -1
    std::vector<std::uint8_t> holdsStill_;         // per state: its clip never changes value
    std::vector<Pose> current_, previous_, applied_, snapshot_;
    std::vector<std::uint8_t> currentUsed_, previousUsed_, appliedUsed_, snapshotUsed_;
    std::vector<Held> held_;  // while still_: the pose written again each frame

    // Playback; what every evaluation reads comes first, together.
    bool graphDirty_ = true;
    bool anySet_ = false;  // some trigger may be set (false: none is)
    bool fresh_ = false;   // entered since the last evaluation
    // The last evaluation wrote the pose of a state that holds still, without a fade: until
    // the state changes, writing held_ again is the whole pose.
    bool still_ = false;
    // Culled evaluations skipped the pose; the one owed is the current state's at lastTime_.
    bool stale_ = false;
    bool culled_ = false;  // decided by the AnimationSystem before each animation phase
    int state_ = kNone;
    int from_ = kNone;
    float speed_ = 1.0f;      // the current state's speed, read when it is entered
    float fromSpeed_ = 1.0f;  // and the previous one's, while fading from it
    double time_ = 0.0;
    double lastTime_ = 0.0;
    double fromTime_ = 0.0;
    double fadeElapsed_ = 0.0;
    float fadeDuration_ = 0.0f;

    // Kept by the AnimationSystem.
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    AnimationSystem* system_ = nullptr;  // while listed
    std::uint32_t listSlot_ = kNoSlot;   // place in its controller list
    std::uint32_t clockSlot_ = kNoSlot;  // asleep: its clock is the system's, at this place
    std::uint32_t cullSlot_ = kNoSlot;   // place in its culling list (CullPoseWhenFar only)
    bool cullPlaced_ = false;            // in the list by z (its position has been read)
    float cullReach_ = 0.0f;             // cullRadius as of the enable
    float cullKey_ = 0.0f;               // the z it is sorted by
    glm::vec3 cullPosition_{0.0f};
};

}  // namespace engine
