/*
 * Plays a graph of states, each with a clip, on an object and its children. Evaluate runs one
 * step: clocks, at most one transition, then the pose. Enter binds a state's tracks to channels,
 * one per object and property; Sample, ApplyPose and Write then carry values from the clip to the
 * transforms. The pose and used lists run parallel to channels_, so they must be resized whenever
 * a channel is added. While a controller sleeps the system keeps its clock, which is why
 * SetTrigger, CrossFade and Evaluate call Wake before going on.
 */
#include "engine/anim/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// CurrentState returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;

// A track that has one value for all time: no keys, one key, or keys that all hold the same
// value (and sampling between them gives that value back bit for bit: finite, no -0).
bool HoldsStill(const AnimationTrack& track) {
    if (track.keys.size() <= 1) return true;
    const glm::vec3 first = track.keys.front().value;
    for (int axis = 0; axis < 3; ++axis) {
        // Sampling computes a + (b - a) * f. For a = b = -0 that gives +0, and for infinity it
        // gives NaN, so such keys do not come back unchanged.
        if (!std::isfinite(first[axis]) || (first[axis] == 0.0f && std::signbit(first[axis]))) {
            return false;
        }
    }
    for (const Keyframe& k : track.keys) {
        // Compared by bits, because == takes 0 and -0 as equal.
        if (std::memcmp(&k.value, &first, sizeof first) != 0) return false;
    }
    return true;
}

// The object at `path` below `root` ("" is root itself; "a/b" walks direct children).
GameObject* FindPath(GameObject& root, std::string_view path) {
    GameObject* at = &root;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // An empty part stays at the same object, so "/a//b" finds what "a/b" finds. A null result
        // ends the loop and is returned.
        at = part.empty() ? at : at->FindChild(std::string(part));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

}  // namespace

// Copies the designed graph and the culling settings only. Channels, clocks and the clock slot are
// left at their defaults, so the copy is not bound to the source's objects; OnEnable builds its
// own play state.
AnimationController::AnimationController(const AnimationController& other)
    : Component(other),
      states(other.states),
      triggers(other.triggers),
      transitions(other.transitions),
      defaultState(other.defaultState),
      culling(other.culling),
      cullRadius(other.cullRadius) {
    takesFrameSteps_ = false;
}

// --- Building ------------------------------------------------------------------------------

AnimatorState& AnimationController::AddState(std::string name, AnimationClip clip, float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.inlineClip = std::move(clip);
    s.speed = speed;
    Wake();
    states.push_back(std::move(s));
    // Only marks the graph; the next EnsureGraph rebuilds it once for any number of additions. A
    // transition may therefore be added before the states it names, as long as they exist by then.
    graphDirty_ = true;
    return states.back();
}

// Refers to the shared asset instead of holding a copy. ClipOf prefers it to the inline clip.
AnimatorState& AnimationController::AddState(std::string name, AnimationClipAsset& clip,
                                             float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = &clip;
    s.speed = speed;
    Wake();
    states.push_back(std::move(s));
    graphDirty_ = true;
    return states.back();
}

// An empty `from` lets the transition start in any state, also in `to` itself, which then
// restarts. Evaluate tries transitions in list order and takes the first whose trigger is set.
void AnimationController::AddTransition(std::string from, std::string trigger, std::string to,
                                        float crossFade) {
    Wake();
    transitions.push_back({std::move(from), std::move(trigger), std::move(to), crossFade});
    graphDirty_ = true;
}

// The channels' object references are not visited: a copy starts without channels, and Bind finds
// its objects by path.
void AnimationController::VisitRefs(RefRemapper& remap) {
    for (AnimatorState& s : states) remap(s.clip);
}

// --- Graph ---------------------------------------------------------------------------------

int AnimationController::FindState(const std::string& name) const {
    // Among states of the same name the first wins; the later ones cannot be reached by name.
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return kNone;
}

// Searches the names as of the last rebuild. IsTriggerSet is const and does not rebuild, so a
// trigger declared since then reads as not set. An index is good only until the next rebuild.
int AnimationController::FindTrigger(const std::string& name) const {
    for (std::size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerNames_[i] == name) return static_cast<int>(i);
    }
    return kNone;
}

void AnimationController::EnsureGraph() {
    if (graphDirty_) RebuildGraph();
}

// Resolves names to indices so that Evaluate compares integers only. state_ and from_ are kept as
// indices and not looked up again, so states may be appended during play but not reordered.
void AnimationController::RebuildGraph() {
    graphDirty_ = false;
    // Keep the triggers that are set across the rebuild, by name.
    std::vector<std::string> wasSet;
    for (std::size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerSet_[i]) wasSet.push_back(triggerNames_[i]);
    }
    triggerNames_.clear();
    // Skips empty names and duplicates. A trigger named only by a transition is declared as well.
    auto declare = [&](const std::string& name) {
        if (!name.empty() && FindTrigger(name) == kNone) triggerNames_.push_back(name);
    };
    for (const std::string& t : triggers) declare(t);
    for (const AnimatorTransition& t : transitions) declare(t.trigger);
    triggerSet_.assign(triggerNames_.size(), 0);
    for (const std::string& name : wasSet) {
        if (const int i = FindTrigger(name); i != kNone) triggerSet_[i] = 1;
    }
    // anySet_ may be true with nothing set, as when the trigger is no longer declared, but must
    // not be false while one is set, or Evaluate would skip its transition. Evaluate corrects it
    // after its next search.
    anySet_ = !wasSet.empty();

    links_.clear();
    for (const AnimatorTransition& t : transitions) {
        const int from = t.from.empty() ? kNone : FindState(t.from);
        const int to = FindState(t.to);
        // An unknown `from` has to be dropped here: it resolves to kNone just as an empty one
        // does, and would otherwise start from any state.
        if ((!t.from.empty() && from == kNone) || to == kNone || t.trigger.empty()) {
            Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                     ": transition \"" + t.from + "\" -> \"" + t.to + "\" on \"" +
                                     t.trigger +
                                     "\" names an unknown state or no trigger; ignored");
            continue;
        }
        links_.push_back({from, FindTrigger(t.trigger), to, t.crossFade});
    }
    // Resized, not cleared: the playing state's track bindings must survive, since only Enter
    // makes them anew.
    trackChannels_.resize(states.size());
    holdsStill_.resize(states.size(), 0);
    const int count = static_cast<int>(states.size());
    // speed_ and fromSpeed_ are copies taken on entering a state; this brings in speeds edited
    // since.
    if (state_ >= 0 && state_ < count) speed_ = states[state_].speed;
    if (from_ >= 0 && from_ < count) fromSpeed_ = states[from_].speed;
}

// --- Operations ----------------------------------------------------------------------------

void AnimationController::SetTrigger(const std::string& name) {
    Wake();
    EnsureGraph();
    const int i = FindTrigger(name);
    if (i == kNone) {
        Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                 ": unknown trigger \"" + name + "\"");
        return;
    }
    // Only records the request; the next Evaluate looks for a transition. The trigger stays set
    // until a transition uses it, ResetTrigger or disabling clears it, or a rebuild no longer
    // declares it.
    triggerSet_[i] = 1;
    anySet_ = true;
}

void AnimationController::ResetTrigger(const std::string& name) {
    EnsureGraph();
    // No Wake here, unlike SetTrigger: clearing a trigger cannot start a transition.
    if (const int i = FindTrigger(name); i != kNone) triggerSet_[i] = 0;
}

bool AnimationController::IsTriggerSet(const std::string& name) const {
    const int i = FindTrigger(name);
    return i != kNone && triggerSet_[i] != 0;
}

// Enters the state at once, whatever the transitions say; its first pose is written by the next
// Evaluate. An unknown name leaves the current state playing.
void AnimationController::CrossFade(const std::string& stateName, float crossFade) {
    Wake();
    EnsureGraph();
    const int s = FindState(stateName);
    if (s == kNone) {
        Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                 ": unknown state \"" + stateName + "\"");
        return;
    }
    Enter(s, crossFade);
}

// A sleeping controller's own time_ is out of date, so the system's clock answers for it.
double AnimationController::StateTime() const {
    return clockSlot_ == kNoSlot ? time_ : system_->SleepingTime(clockSlot_);
}

// Does nothing without a clock slot, so callers need not test first.
void AnimationController::Wake() {
    if (clockSlot_ != kNoSlot) system_->Wake(*this);
}

const std::string& AnimationController::CurrentState() const {
    return state_ >= 0 && state_ < static_cast<int>(states.size()) ? states[state_].name : kNoState;
}

// --- Playback ------------------------------------------------------------------------------

const AnimationClip& AnimationController::ClipOf(int state) const {
    const AnimatorState& s = states[state];
    // A state with neither an asset nor an inline clip gets the empty inline one, which has no
    // tracks and animates nothing.
    if (const AnimationClipAsset* asset = s.clip.Get()) return *asset;
    return s.inlineClip;
}

// Starts `state` at time 0 and sets what the fade blends from: a state index while the old state
// plays on, kSnapshot for a frozen pose, kNone for a cut. A crossFade of 0 or less cuts, as does
// having no current state.
void AnimationController::Enter(int state, float crossFade) {
    // A state left while culled leaves its pose behind, as if it had been posing all along.
    if (stale_) CatchUp();
    still_ = false;
    Bind(state);
    if (crossFade > 0.0f && state_ != kNone) {
        if (from_ == kNone) {
            from_ = state_;
            fromTime_ = time_;
            fromSpeed_ = speed_;
        } else {
            // Interrupting a fade: blend on from what is on screen now.
            snapshot_ = applied_;
            snapshotUsed_ = appliedUsed_;
            from_ = kSnapshot;
        }
        fadeElapsed_ = 0.0;
        fadeDuration_ = crossFade;
    } else {
        from_ = kNone;
    }
    state_ = state;
    speed_ = states[state].speed;
    time_ = 0.0;
    // The next Evaluate then leaves the clocks alone, so the state is first posed at time 0 rather
    // than dt, and a fade begins at weight 0.
    fresh_ = true;
}

// Finds the channel for this object and property, or adds one whose rest value is the transform as
// it is now. The rest value is taken only then, so later states return to the same one.
int AnimationController::ChannelFor(GameObject& object, AnimProperty property) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].property == property && channels_[i].object == &object) {
            return static_cast<int>(i);
        }
    }
    const Transform& t = object.transform();
    Channel c{Ref<GameObject>(&object), property, glm::vec3(0.0f), t.localRotation()};
    if (property == AnimProperty::LocalPosition) c.rest = t.localPosition();
    if (property == AnimProperty::LocalScale) c.rest = t.localScale();
    channels_.push_back(c);
    return static_cast<int>(channels_.size()) - 1;
}

// Maps each track to a channel index, or -1 where its path finds no usable object; Sample skips
// those. Running on every Enter, it picks up children added since the state was last entered.
void AnimationController::Bind(int state) {
    if (trackChannels_.size() != states.size()) trackChannels_.resize(states.size());
    if (holdsStill_.size() != states.size()) holdsStill_.resize(states.size(), 0);
    const AnimationClip& clip = ClipOf(state);
    std::vector<int>& map = trackChannels_[state];
    map.assign(clip.tracks.size(), -1);
    // Also true for a clip without tracks.
    holdsStill_[state] = std::all_of(clip.tracks.begin(), clip.tracks.end(), HoldsStill);
    for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
        const AnimationTrack& track = clip.tracks[k];
        GameObject* object = FindPath(gameObject(), track.path);
        if (!object || object->IsDestroyed()) {
            Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                     ": state \"" + states[state].name + "\" animates \"" +
                                     track.path + "\", which is not there");
            continue;
        }
        map[k] = ChannelFor(*object, track.property);
    }
    ResizePoses();
}

// Channels are only appended, so an equal size means nothing is new. New entries start as unused,
// which makes a snapshot fade blend them from their rest values.
void AnimationController::ResizePoses() {
    const std::size_t n = channels_.size();
    if (current_.size() == n) return;
    for (auto* pose : {&current_, &previous_, &applied_, &snapshot_}) pose->resize(n);
    for (auto* used : {&currentUsed_, &previousUsed_, &appliedUsed_, &snapshotUsed_}) {
        used->resize(n, 0);
    }
    held_.reserve(n);  // so holding a pose in play allocates nothing
}

// Fills in rest values for all channels, then lays the tracks' values over them and marks those in
// `used`. The rest values matter in a fade, where a channel that only the old state animates
// blends towards them. If two tracks share a channel, the later one wins.
void AnimationController::Sample(int state, double time, std::vector<Pose>& pose,
                                 std::vector<std::uint8_t>& used) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        pose[i].value = channels_[i].rest;
        pose[i].rotation = channels_[i].restRotation;
        used[i] = 0;
    }
    const AnimationClip& clip = ClipOf(state);
    const std::vector<int>& map = trackChannels_[state];
    const float at = clip.ClipTime(time, states[state].loop && clip.loop);
    // The map was sized by Bind; the clip's track count may have changed since.
    const std::size_t tracks = std::min(map.size(), clip.tracks.size());
    for (std::size_t k = 0; k < tracks; ++k) {
        const int c = map[k];
        if (c < 0) continue;
        const glm::vec3 v = clip.tracks[k].Sample(at);
        if (channels_[c].property == AnimProperty::LocalRotation) {
            pose[c].rotation = EulerDegreesToQuat(v);
        } else {
            pose[c].value = v;
        }
        used[c] = 1;
    }
}

// Blends from the fade's start (weight 0) to the current state (weight 1). A channel at 2 in the
// old state, with rest value 0 and not animated by the new one, is written as 1.5 at weight 0.25.
// The result stays in applied_ for a later snapshot; channels that neither side animates are not
// written.
void AnimationController::ApplyPose(float weight) {
    const bool fading = from_ != kNone;
    const std::vector<Pose>& from = from_ == kSnapshot ? snapshot_ : previous_;
    const std::vector<std::uint8_t>& fromUsed = from_ == kSnapshot ? snapshotUsed_ : previousUsed_;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const bool inFrom = fading && fromUsed[i];
        appliedUsed_[i] = currentUsed_[i] || inFrom;
        if (!appliedUsed_[i]) continue;
        // current_ holds the rest value where the current state does not animate; a channel
        // the fade starts without blends from its rest value likewise.
        Pose p = current_[i];
        if (fading) {
            const Pose a = inFrom ? from[i] : Pose{channels_[i].rest, channels_[i].restRotation};
            p.value = glm::mix(a.value, current_[i].value, weight);
            p.rotation = glm::slerp(a.rotation, current_[i].rotation, weight);
        }
        applied_[i] = p;
        Write(channels_[i].object, channels_[i].property, p);
    }
}

void AnimationController::Write(const Ref<GameObject>& ref, AnimProperty property, const Pose& p) {
    // The setters return early when the value is there already: writing a held pose again
    // costs a compare and tells no one.
    GameObject* object = ref.Get();
    // Channels stay when their object goes away, so each write has to test for it.
    if (!object || object->IsDestroyed()) return;
    Transform& t = object->transform();
    switch (property) {
        case AnimProperty::LocalPosition:
            t.SetLocalPosition(p.value);
            break;
        case AnimProperty::LocalRotation:
            t.SetLocalRotation(p.rotation);
            break;
        case AnimProperty::LocalScale:
            t.SetLocalScale(p.value);
            break;
    }
}

// Keeps the written channels with their objects, so a state that holds still can be written again
// without sampling or blending.
void AnimationController::Hold() {
    held_.clear();
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (appliedUsed_[i])
            held_.push_back({channels_[i].object, channels_[i].property, applied_[i]});
    }
}

// Writes the pose put off while culled, as of the last culled evaluation. The flag is cleared even
// when no valid state is left to pose.
void AnimationController::CatchUp() {
    stale_ = false;
    // Culled evaluations happen without a fade only, so the pose owed is the current
    // state's alone.
    if (state_ < 0 || state_ >= static_cast<int>(states.size()) || from_ != kNone) return;
    Sample(state_, lastTime_, current_, currentUsed_);
    ApplyPose(1.0f);
}

void AnimationController::Evaluate(double dt) {
    Wake();
    EnsureGraph();
    if (state_ == kNone || state_ >= static_cast<int>(states.size())) {
        // States added after the controller was enabled: enter the default one now.
        state_ = kNone;
        from_ = kNone;
        still_ = stale_ = false;
        if (states.empty()) return;
        const int s = defaultState.empty() ? 0 : FindState(defaultState);
        // An unknown default falls back to the first state, here without the warning OnEnable
        // gives.
        Enter(s == kNone ? 0 : s, 0.0f);
    }

    // 1. Clocks.
    if (!fresh_) {
        // State clocks run at the state's speed, the fade in plain seconds: at speed 2 and dt 0.1,
        // time_ gains 0.2 and fadeElapsed_ 0.1.
        time_ += dt * speed_;
        if (from_ >= 0) fromTime_ += dt * fromSpeed_;
        if (from_ != kNone) fadeElapsed_ += dt;
    }
    fresh_ = false;

    // 2. At most one transition.
    if (anySet_) {
        for (const Link& link : links_) {
            if (link.from != kNone && link.from != state_) continue;
            if (!triggerSet_[link.trigger]) continue;
            // Only the trigger of the transition taken is used up. Others stay set, so a second
            // one can lead on from the new state in a later evaluation.
            triggerSet_[link.trigger] = 0;
            Enter(link.to, link.crossFade);
            fresh_ = false;  // this evaluation is the new state's first: time 0
            break;
        }
        anySet_ = std::find(triggerSet_.begin(), triggerSet_.end(), 1) != triggerSet_.end();
    }

    // 3. Pose. Without a fade, a culled controller owes this pose until it is near again
    // or leaves the state, and a state that holds still has it in held_ already.
    if (from_ == kNone) {
        // Clocks, transitions and fades go on while culled; only the pose of a state without a
        // fade is put off.
        if (culled_) {
            stale_ = true;
            // Kept apart from time_, because the next Evaluate advances time_ before a transition
            // in it calls CatchUp.
            lastTime_ = time_;
            return;
        }
        stale_ = false;
        if (still_) {
            // Written again each time, which undoes what other code did to these channels in
            // between.
            for (const Held& h : held_) Write(h.object, h.property, h.pose);
            return;
        }
    }
    // The evaluation in which a fade ends still writes what the previous state animated, at
    // full weight, so those channels land on their rest values.
    Sample(state_, time_, current_, currentUsed_);
    float weight = 1.0f;
    bool fadeEnds = false;
    const bool fading = from_ != kNone;
    if (fading) {
        // The tolerance ends the fade on time when the summed dt falls short of the duration by
        // rounding alone. Before that, 0.05 s into a 0.2 s fade gives weight 0.25.
        fadeEnds = fadeElapsed_ + kTimeTolerance >= fadeDuration_;
        if (!fadeEnds) weight = static_cast<float>(fadeElapsed_ / fadeDuration_);
        if (from_ >= 0) Sample(from_, fromTime_, previous_, previousUsed_);
    }
    ApplyPose(weight);
    // Cleared only after ApplyPose, which reads from_ to find the old state's channels.
    if (fadeEnds) from_ = kNone;
    // Tests `fading`, not from_, which may just have been cleared: the last evaluation of a fade
    // also wrote the old state's channels, and held_ would go on writing them.
    still_ = !fading && holdsStill_[state_];
    if (still_) Hold();
}

// --- Lifecycle -----------------------------------------------------------------------------

void AnimationController::OnEnable() {
    // Forces a rebuild, since the lists may have been filled without AddState or AddTransition, as
    // the copy constructor does.
    graphDirty_ = true;
    EnsureGraph();
    state_ = kNone;
    from_ = kNone;
    still_ = stale_ = false;
    // Without states, state_ stays kNone and Evaluate enters the default once there are some.
    if (!states.empty()) {
        const int s = defaultState.empty() ? 0 : FindState(defaultState);
        if (s == kNone) {
            Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                     ": unknown default state \"" + defaultState + "\"");
        }
        Enter(s == kNone ? 0 : s, 0.0f);
    }
    AnimationSystem::Of(world()).Add(*this);
}

void AnimationController::OnDestroyRequested() {
    // Back in the walk, which skips it from now on, so its clock stops as it always did.
    Wake();
}

void AnimationController::OnDisable() {
    Wake();
    // The pose is left as it is: as it would be had the controller posed while culled (not
    // when it is going away, with the rest of its objects).
    if (stale_ && !IsDestroyed()) CatchUp();
    // A trigger set before disabling must not fire after enabling. The channels are kept with
    // their rest values, so the pose left behind is not taken for the rest pose next time.
    std::fill(triggerSet_.begin(), triggerSet_.end(), 0);
    anySet_ = false;
    still_ = stale_ = false;
    state_ = kNone;
    from_ = kNone;
    // Tested for null, as the world may have no AnimationSystem at this point.
    if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(*this);
}

}  // namespace engine
