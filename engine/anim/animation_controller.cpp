#include "engine/anim/animation_controller.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

namespace {

const std::string kNoState;

// The object at `path` below `root` ("" is root itself; "a/b" walks direct children).
GameObject* FindPath(GameObject& root, std::string_view path) {
    GameObject* at = &root;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        at = part.empty() ? at : at->FindChild(std::string(part));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

}  // namespace

AnimationController::AnimationController(const AnimationController& other)
    : Component(other),
      states(other.states),
      triggers(other.triggers),
      transitions(other.transitions),
      defaultState(other.defaultState) {
    takesFrameSteps_ = false;
}

// --- Building ------------------------------------------------------------------------------

AnimatorState& AnimationController::AddState(std::string name, AnimationClip clip, float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.inlineClip = std::move(clip);
    s.speed = speed;
    states.push_back(std::move(s));
    graphDirty_ = true;
    return states.back();
}

AnimatorState& AnimationController::AddState(std::string name, AnimationClipAsset& clip,
                                             float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = &clip;
    s.speed = speed;
    states.push_back(std::move(s));
    graphDirty_ = true;
    return states.back();
}

void AnimationController::AddTransition(std::string from, std::string trigger, std::string to,
                                        float crossFade) {
    transitions.push_back({std::move(from), std::move(trigger), std::move(to), crossFade});
    graphDirty_ = true;
}

void AnimationController::VisitRefs(RefRemapper& remap) {
    for (AnimatorState& s : states) remap(s.clip);
}

// --- Graph ---------------------------------------------------------------------------------

int AnimationController::FindState(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return kNone;
}

int AnimationController::FindTrigger(const std::string& name) const {
    for (std::size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerNames_[i] == name) return static_cast<int>(i);
    }
    return kNone;
}

void AnimationController::EnsureGraph() {
    if (graphDirty_) RebuildGraph();
}

void AnimationController::RebuildGraph() {
    graphDirty_ = false;
    // Keep the triggers that are set across the rebuild, by name.
    std::vector<std::string> wasSet;
    for (std::size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerSet_[i]) wasSet.push_back(triggerNames_[i]);
    }
    triggerNames_.clear();
    auto declare = [&](const std::string& name) {
        if (!name.empty() && FindTrigger(name) == kNone) triggerNames_.push_back(name);
    };
    for (const std::string& t : triggers) declare(t);
    for (const AnimatorTransition& t : transitions) declare(t.trigger);
    triggerSet_.assign(triggerNames_.size(), 0);
    for (const std::string& name : wasSet) {
        if (const int i = FindTrigger(name); i != kNone) triggerSet_[i] = 1;
    }

    links_.clear();
    for (const AnimatorTransition& t : transitions) {
        const int from = t.from.empty() ? kNone : FindState(t.from);
        const int to = FindState(t.to);
        if ((!t.from.empty() && from == kNone) || to == kNone || t.trigger.empty()) {
            Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                     ": transition \"" + t.from + "\" -> \"" + t.to + "\" on \"" +
                                     t.trigger +
                                     "\" names an unknown state or no trigger; ignored");
            continue;
        }
        links_.push_back({from, FindTrigger(t.trigger), to, t.crossFade});
    }
    trackChannels_.resize(states.size());
}

// --- Operations ----------------------------------------------------------------------------

void AnimationController::SetTrigger(const std::string& name) {
    EnsureGraph();
    const int i = FindTrigger(name);
    if (i == kNone) {
        Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                 ": unknown trigger \"" + name + "\"");
        return;
    }
    triggerSet_[i] = 1;
}

void AnimationController::ResetTrigger(const std::string& name) {
    EnsureGraph();
    if (const int i = FindTrigger(name); i != kNone) triggerSet_[i] = 0;
}

bool AnimationController::IsTriggerSet(const std::string& name) const {
    const int i = FindTrigger(name);
    return i != kNone && triggerSet_[i] != 0;
}

void AnimationController::CrossFade(const std::string& stateName, float crossFade) {
    EnsureGraph();
    const int s = FindState(stateName);
    if (s == kNone) {
        Log::Warning("anim", "AnimationController on " + gameObject().Describe() +
                                 ": unknown state \"" + stateName + "\"");
        return;
    }
    Enter(s, crossFade);
}

const std::string& AnimationController::CurrentState() const {
    return state_ >= 0 && state_ < static_cast<int>(states.size()) ? states[state_].name : kNoState;
}

// --- Playback ------------------------------------------------------------------------------

const AnimationClip& AnimationController::ClipOf(int state) const {
    const AnimatorState& s = states[state];
    if (const AnimationClipAsset* asset = s.clip.Get()) return *asset;
    return s.inlineClip;
}

void AnimationController::Enter(int state, float crossFade) {
    Bind(state);
    if (crossFade > 0.0f && state_ != kNone) {
        if (from_ == kNone) {
            from_ = state_;
            fromTime_ = time_;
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
    time_ = 0.0;
    fresh_ = true;
}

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

void AnimationController::Bind(int state) {
    if (trackChannels_.size() != states.size()) trackChannels_.resize(states.size());
    const AnimationClip& clip = ClipOf(state);
    std::vector<int>& map = trackChannels_[state];
    map.assign(clip.tracks.size(), -1);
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

void AnimationController::ResizePoses() {
    const std::size_t n = channels_.size();
    if (current_.size() == n) return;
    for (auto* pose : {&current_, &previous_, &applied_, &snapshot_}) pose->resize(n);
    for (auto* used : {&currentUsed_, &previousUsed_, &appliedUsed_, &snapshotUsed_}) {
        used->resize(n, 0);
    }
}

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
        GameObject* object = channels_[i].object.Get();
        if (!object || object->IsDestroyed()) continue;
        Transform& t = object->transform();
        switch (channels_[i].property) {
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
}

void AnimationController::Evaluate(double dt) {
    EnsureGraph();
    if (state_ == kNone || state_ >= static_cast<int>(states.size())) {
        // States added after the controller was enabled: enter the default one now.
        state_ = kNone;
        from_ = kNone;
        if (states.empty()) return;
        const int s = defaultState.empty() ? 0 : FindState(defaultState);
        Enter(s == kNone ? 0 : s, 0.0f);
    }

    // 1. Clocks.
    if (!fresh_) {
        time_ += dt * states[state_].speed;
        if (from_ >= 0) fromTime_ += dt * states[from_].speed;
        if (from_ != kNone) fadeElapsed_ += dt;
    }
    fresh_ = false;

    // 2. At most one transition.
    for (const Link& link : links_) {
        if (link.from != kNone && link.from != state_) continue;
        if (!triggerSet_[link.trigger]) continue;
        triggerSet_[link.trigger] = 0;
        Enter(link.to, link.crossFade);
        fresh_ = false;  // this evaluation is the new state's first: time 0
        break;
    }

    // 3. Pose. The evaluation in which a fade ends still writes what the previous state
    // animated, at full weight, so those channels land on their rest values.
    Sample(state_, time_, current_, currentUsed_);
    float weight = 1.0f;
    bool fadeEnds = false;
    if (from_ != kNone) {
        fadeEnds = fadeElapsed_ + kTimeTolerance >= fadeDuration_;
        if (!fadeEnds) weight = static_cast<float>(fadeElapsed_ / fadeDuration_);
        if (from_ >= 0) Sample(from_, fromTime_, previous_, previousUsed_);
    }
    ApplyPose(weight);
    if (fadeEnds) from_ = kNone;
}

// --- Lifecycle -----------------------------------------------------------------------------

void AnimationController::OnEnable() {
    graphDirty_ = true;
    EnsureGraph();
    state_ = kNone;
    from_ = kNone;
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

void AnimationController::OnDisable() {
    std::fill(triggerSet_.begin(), triggerSet_.end(), 0);
    state_ = kNone;
    from_ = kNone;
    if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(*this);
}

}  // namespace engine
