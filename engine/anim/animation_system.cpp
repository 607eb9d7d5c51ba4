#include "engine/anim/animation_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}

// The z a controller is sorted by; a position that is not a number goes past every other.
float SortKey(float z) {
    return std::isnan(z) ? kInfinity : z;
}

// How far from the camera the corners of its far plane lie: nothing it films is farther.
// The aspect is the logical screen's, which follows the window's.
float FarCornerDistance(const CameraBrain& brain, glm::vec2 screen) {
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    const CameraPose pose = brain.pose();
    float d = 0.0f;
    if (pose.IsOrthographic()) {
        const float h = pose.orthographicSize;
        d = std::sqrt(brain.farPlane * brain.farPlane + h * h * (1.0f + aspect * aspect));
    } else {
        const float t = std::tan(glm::radians(pose.fieldOfView) * 0.5f);
        d = brain.farPlane * std::sqrt(1.0f + t * t * (1.0f + aspect * aspect));
    }
    return std::isnan(d) ? kInfinity : std::max(d, 0.0f);
}

}  // namespace

AnimationSystem& AnimationSystem::Of(World& world) {
    return world.System<AnimationSystem>();
}

// --- Lists ---------------------------------------------------------------------------------

void AnimationSystem::Add(AnimationController& controller) {
    if (controller.listSlot_ != AnimationController::kNoSlot) return;
    controller.listSlot_ = static_cast<std::uint32_t>(controllers_.size());
    controllers_.push_back(&controller);
    asleep_.push_back(0);
    controller.system_ = this;
    controller.culled_ = false;
    if (controller.culling != AnimatorCulling::CullPoseWhenFar) return;
    controller.cullSlot_ = static_cast<std::uint32_t>(cullers_.size());
    cullers_.push_back(&controller);
    const float radius = controller.cullRadius;
    controller.cullReach_ = std::isnan(radius) ? kInfinity : std::max(radius, 0.0f);
    controller.cullPlaced_ = false;
    // Placed, and judged, in the next animation phase: that of this frame, or of the next
    // when enabled after it.
    unplaced_.push_back(&controller);
}

void AnimationSystem::Remove(AnimationController& controller) {
    const std::uint32_t slot = controller.listSlot_;
    if (slot == AnimationController::kNoSlot) return;
    if (controller.clockSlot_ != AnimationController::kNoSlot) Wake(controller);
    controllers_[slot] = nullptr;
    controller.listSlot_ = AnimationController::kNoSlot;
    controller.system_ = nullptr;
    ++holes_;
    if (const std::uint32_t at = controller.cullSlot_; at != AnimationController::kNoSlot) {
        AnimationController* last = cullers_.back();
        cullers_[at] = last;
        last->cullSlot_ = at;
        cullers_.pop_back();
        controller.cullSlot_ = AnimationController::kNoSlot;
        if (controller.cullPlaced_) {
            Unsort(controller);
        } else {
            RemoveItem(unplaced_, controller);
        }
        RemoveItem(near_, controller);
        controller.culled_ = false;
    }
    // Squeeze the holes out once they are half the list, keeping the order.
    if (holes_ * 2 > controllers_.size()) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < controllers_.size(); ++i) {
            AnimationController* c = controllers_[i];
            if (c == nullptr) continue;
            c->listSlot_ = static_cast<std::uint32_t>(out);
            asleep_[out] = asleep_[i];
            controllers_[out++] = c;
        }
        controllers_.resize(out);
        asleep_.resize(out);
        holes_ = 0;
    }
}

void AnimationSystem::Add(PositionConstraint& constraint) {
    AddOnce(constraints_, constraint);
}
void AnimationSystem::Remove(PositionConstraint& constraint) {
    RemoveItem(constraints_, constraint);
}

// --- Culling -------------------------------------------------------------------------------

void AnimationSystem::Place(AnimationController& controller) {
    const glm::vec3 p = controller.transform().position();
    const float key = SortKey(p.z);
    if (controller.cullPlaced_) {
        if (key == controller.cullKey_) {
            controller.cullPosition_ = p;
            return;
        }
        Unsort(controller);
    }
    controller.cullPosition_ = p;
    controller.cullKey_ = key;
    controller.cullPlaced_ = true;
    widestReach_ = std::max(widestReach_, controller.cullReach_);
    const auto at = std::upper_bound(byZ_.begin(), byZ_.end(), key,
                                     [](float z, const ByZ& e) { return z < e.z; });
    byZ_.insert(at, {key, &controller});
}

void AnimationSystem::Unsort(AnimationController& controller) {
    auto [from, to] = std::equal_range(byZ_.begin(), byZ_.end(), ByZ{controller.cullKey_, nullptr},
                                       [](const ByZ& a, const ByZ& b) { return a.z < b.z; });
    const auto it =
        std::find_if(from, to, [&](const ByZ& e) { return e.controller == &controller; });
    if (it != to) byZ_.erase(it);
    controller.cullPlaced_ = false;
}

void AnimationSystem::SetEveryCulled(bool culled) {
    if (!culled) {
        while (!sleepers_.empty()) Wake(*sleepers_.back());
    }
    for (AnimationController* c : cullers_) c->culled_ = culled;
    near_.clear();
}

// --- Sleeping ------------------------------------------------------------------------------

void AnimationSystem::Sleep(AnimationController& controller) {
    controller.clockSlot_ = static_cast<std::uint32_t>(clocks_.size());
    clocks_.push_back({controller.time_, controller.speed_});
    sleepers_.push_back(&controller);
    asleep_[controller.listSlot_] = 1;
}

void AnimationSystem::Wake(AnimationController& controller) {
    const std::uint32_t at = controller.clockSlot_;
    // Each evaluation it slept through would have left its clock and its owed pose's time
    // where the clock is now.
    controller.time_ = clocks_[at].time;
    controller.lastTime_ = controller.time_;
    asleep_[controller.listSlot_] = 0;
    if (at + 1 != clocks_.size()) {
        clocks_[at] = clocks_.back();
        sleepers_[at] = sleepers_.back();
        sleepers_[at]->clockSlot_ = at;
    }
    clocks_.pop_back();
    sleepers_.pop_back();
    controller.clockSlot_ = AnimationController::kNoSlot;
}

void AnimationSystem::DecideCulling(World& world) {
    // Positions: those enabled since the last phase, then a few others, round robin.
    for (AnimationController* c : unplaced_) {
        Place(*c);
        c->culled_ = !withoutCameras_;
    }
    unplaced_.clear();
    const std::size_t refreshes = std::min<std::size_t>(kRefreshesPerFrame, cullers_.size());
    for (std::size_t k = 0; k < refreshes; ++k) {
        if (refreshAt_ >= cullers_.size()) refreshAt_ = 0;
        Place(*cullers_[refreshAt_++]);
    }

    // A world keeps its systems for good, so the camera system found once stays.
    if (!cameras_) cameras_ = world.GetSystem<CameraSystem>();
    const CameraSystem* cameras = cameras_;
    if (!cameras || cameras->brains().empty()) {
        if (!withoutCameras_) SetEveryCulled(false);
        withoutCameras_ = true;
        seen_.clear();
        return;
    }
    if (withoutCameras_) SetEveryCulled(true);
    withoutCameras_ = false;

    // Only those within a camera's reach along z are looked at; the others stay culled.
    for (AnimationController* c : near_) c->culled_ = true;
    near_.clear();
    for (CameraSeen& s : seen_) s.stillThere = false;
    const glm::vec2 screen = world.screenSize();
    for (const CameraBrain* brain : cameras->brains()) {
        const glm::vec3 at = brain->pose().position;
        const HandleId id = brain->Id();
        // Room for the way the camera moves until the frame is drawn: it is drawn from the
        // pose of this frame's camera phase, which comes after the animation.
        float moved = 0.0f;
        const auto seen = std::find_if(seen_.begin(), seen_.end(),
                                       [&](const CameraSeen& s) { return s.brain == id; });
        if (seen == seen_.end()) {
            seen_.push_back({id, at, true});
        } else {
            moved = glm::distance(seen->position, at);
            seen->position = at;
            seen->stillThere = true;
        }
        float reach = FarCornerDistance(*brain, screen) + 2.0f * moved;
        if (std::isnan(reach)) reach = kInfinity;
        const float widest = reach + widestReach_;
        auto it = std::lower_bound(byZ_.begin(), byZ_.end(), at.z - widest,
                                   [](const ByZ& e, float z) { return e.z < z; });
        for (; it != byZ_.end() && it->z <= at.z + widest; ++it) {
            AnimationController* c = it->controller;
            if (!c->culled_) continue;
            const float r = reach + c->cullReach_;
            const glm::vec3 d = c->cullPosition_ - at;
            if (glm::dot(d, d) <= r * r) {
                c->culled_ = false;
                near_.push_back(c);
                if (c->clockSlot_ != AnimationController::kNoSlot) Wake(*c);
            }
        }
    }
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(),
                               [](const CameraSeen& s) { return !s.stillThere; }),
                seen_.end());
}

// --- The phase -----------------------------------------------------------------------------

void AnimationSystem::OnPhase(World& world, FramePhase phase) {
    (void)phase;
    const double dt = world.deltaTimeExact();
    if (cullers_.empty()) {
        seen_.clear();  // the camera moves of frames without culling count for nothing
    } else {
        DecideCulling(world);
    }
    // Nothing here calls game code, so the lists cannot change during the walk; a component
    // whose destruction was requested this frame is still listed until its disable step.
    //
    // The sleepers' clocks first: one woken above evaluates in the walk instead, and one that
    // falls asleep in the walk has had this frame's time there.
    for (Clock& clock : clocks_) clock.time += dt * clock.speed;
    const std::size_t count = controllers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (asleep_[i]) continue;
        AnimationController* c = controllers_[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        c->Evaluate(dt);
        // Culled, no fade, no trigger: until something changes, only its clock runs.
        if (c->culled_ && c->stale_ && c->from_ == AnimationController::kNone && !c->anySet_) {
            Sleep(*c);
        }
    }
    for (PositionConstraint* c : constraints_) {
        if (c->isActiveAndEnabled()) c->Apply();
    }
}

}  // namespace engine
