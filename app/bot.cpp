#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/press_area.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/player/game_settings.h"
#include "game/player/player_movement.h"
#include "game/player/player_swerve.h"

namespace dogrun {

// --- The lane choice --------------------------------------------------------------------

LanePlan ChooseLane(const DogView& dog, const std::vector<Sighting>& ahead, const LaneSettings& s) {
    LanePlan plan;
    plan.nextX = dog.x;
    if (!(s.stageLength > 0.0f) || !(s.cellWidth > 0.0f) || !(s.lookAhead > 0.0f)) return plan;
    const float lo = std::min(dog.minX, dog.maxX);
    const float hi = std::max(dog.minX, dog.maxX);
    const int stages = std::max(1, static_cast<int>(std::ceil(s.lookAhead / s.stageLength)));
    const int cells = hi > lo ? static_cast<int>(std::lround((hi - lo) / s.cellWidth)) + 1 : 1;
    const float step = cells > 1 ? (hi - lo) / static_cast<float>(cells - 1) : 0.0f;
    auto X = [&](int i) { return lo + step * static_cast<float>(i); };
    const float speed = s.moveSpeed > 0.0f ? s.moveSpeed : 10.0f;
    // Cells the box may cross in one stage, never more than the track holds: a crawling dog
    // (or a huge lateral speed) would otherwise ask for more than an int, or memory, holds.
    const float cellsPerStage =
        cells > 1 ? std::floor(s.maxLateralSpeed * s.stageLength / speed / step + 1e-4f) : 0.0f;
    const int reach = cellsPerStage > 0.0f
                          ? static_cast<int>(std::min(cellsPerStage, static_cast<float>(cells - 1)))
                          : 0;
    const float w = dog.halfWidth;
    const std::size_t n = static_cast<std::size_t>(cells);
    auto at = [n](int st, int i) {
        return static_cast<std::size_t>(st) * n + static_cast<std::size_t>(i);
    };

    // What each cell's box meets at each stage 0..stages, as bits: an obstacle or a dropping,
    // touched outright or only within the clearance.
    enum : std::uint8_t { kObstacle = 1, kObstacleNear = 2, kDropping = 4, kDroppingNear = 8 };
    constexpr float kTouch = 0.02f;  // the physics counts boxes that merely meet
    double maskCost[16];
    for (int m = 0; m < 16; ++m) {
        maskCost[m] = ((m & kObstacle) ? s.obstacleCost : 0.0) +
                      ((m & kObstacleNear) ? s.obstacleCost * s.nearFactor : 0.0) +
                      ((m & kDropping) ? s.droppingCost : 0.0) +
                      ((m & kDroppingNear) ? s.droppingCost * s.nearFactor : 0.0);
    }
    std::vector<std::uint8_t> meets(static_cast<std::size_t>(stages + 1) * n, 0);
    std::vector<float> gain(meets.size(), 0.0f);
    for (const Sighting& h : ahead) {
        if (h.kind == Sighting::Kind::Bone) continue;
        const bool obstacle = h.kind == Sighting::Kind::Obstacle;
        const std::uint8_t touch = obstacle ? kObstacle : kDropping;
        const std::uint8_t near = obstacle ? kObstacleNear : kDroppingNear;
        for (int st = 0; st <= stages; ++st) {
            const float advance = s.stageLength * static_cast<float>(st);
            if (h.minZ - s.zClearance > dog.frontZ + advance) continue;  // not reached yet
            if (h.maxZ + s.zClearance < dog.rearZ + advance) break;      // left behind for good
            for (int i = 0; i < cells; ++i) {
                const float x = X(i);
                if (x - w - kTouch < h.maxX && x + w + kTouch > h.minX) {
                    meets[at(st, i)] |= touch;
                } else if (x - w - s.clearance < h.maxX && x + w + s.clearance > h.minX) {
                    meets[at(st, i)] |= near;
                }
            }
        }
    }
    for (const Sighting& b : ahead) {
        if (b.kind != Sighting::Kind::Bone || b.maxZ < dog.rearZ) continue;
        // The stage in which the front reaches the bone's middle; one alongside the body
        // already can still be had by stepping into it at once.
        const float middle = 0.5f * (b.minZ + b.maxZ);
        const int st =
            std::max(1, static_cast<int>(std::ceil((middle - dog.frontZ) / s.stageLength)));
        if (st > stages) continue;
        for (int i = 0; i < cells; ++i) {
            const float x = X(i);
            if (x - w < b.maxX - s.reach && x + w > b.minX + s.reach)
                gain[at(st, i)] += s.boneValue;
        }
    }

    // The cheapest path, stage by stage from the dog's cell. A move from cell i to cell j
    // sweeps the box over every cell between them, at either end of the stage.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> previous(n, kNone), current(n, kNone);
    std::vector<int> from(static_cast<std::size_t>(stages + 1) * n, -1);
    std::vector<std::uint8_t> swept(n, 0);
    std::vector<double> moveCost(static_cast<std::size_t>(reach) + 1, 0.0);
    const int start =
        cells > 1 ? std::clamp(static_cast<int>(std::lround((dog.x - lo) / step)), 0, cells - 1)
                  : 0;
    previous[static_cast<std::size_t>(start)] = 0.0;
    int lowest = start, highest = start;  // the cells reached so far
    for (int st = 1; st <= stages; ++st) {
        for (int i = 0; i < cells; ++i) {
            swept[static_cast<std::size_t>(i)] = meets[at(st - 1, i)] | meets[at(st, i)];
        }
        // A move costs a little more the later it comes: of two equal paths, the one that
        // gets there early, with time to spare.
        for (int k = 0; k <= reach; ++k) {
            moveCost[static_cast<std::size_t>(k)] =
                s.moveCost * (1.0 + 0.02 * st) * static_cast<double>(step) * k;
        }
        const int first = std::max(0, lowest - reach), last = std::min(cells - 1, highest + reach);
        for (int j = first; j <= last; ++j) {
            double best = kNone;
            int bestFrom = -1;
            // Outwards from j, so that the cells swept so far are one mask; ties keep the
            // lower cell.
            auto consider = [&](int i, std::uint8_t mask) {
                const double cost = previous[static_cast<std::size_t>(i)] + maskCost[mask] +
                                    moveCost[static_cast<std::size_t>(std::abs(j - i))];
                if (cost < best || (cost == best && i < bestFrom)) {
                    best = cost;
                    bestFrom = i;
                }
            };
            std::uint8_t mask = swept[static_cast<std::size_t>(j)];
            consider(j, mask);
            for (int i = j - 1; i >= std::max(0, j - reach); --i) {
                mask |= swept[static_cast<std::size_t>(i)];
                consider(i, mask);
            }
            mask = swept[static_cast<std::size_t>(j)];
            for (int i = j + 1; i <= std::min(cells - 1, j + reach); ++i) {
                mask |= swept[static_cast<std::size_t>(i)];
                consider(i, mask);
            }
            current[static_cast<std::size_t>(j)] = best - gain[at(st, j)];
            from[at(st, j)] = bestFrom;
        }
        lowest = first;
        highest = last;
        previous.swap(current);
        std::fill(current.begin(), current.end(), kNone);
    }
    int end = -1;
    for (int j = 0; j < cells; ++j) {
        if (previous[static_cast<std::size_t>(j)] == kNone) continue;
        if (end < 0 ||
            previous[static_cast<std::size_t>(j)] < previous[static_cast<std::size_t>(end)]) {
            end = j;
        }
    }
    if (end < 0) return plan;
    plan.path.assign(static_cast<std::size_t>(stages), 0.0f);
    for (int st = stages, j = end; st >= 1; --st) {
        plan.path[static_cast<std::size_t>(st - 1)] = X(j);
        j = from[at(st, j)];
    }
    plan.nextX = plan.path.front();
    return plan;
}

// --- The autopilot ------------------------------------------------------------------------

namespace {

constexpr int kTapHoldFrames = 2;    // frames a tap stays down before it comes up
constexpr int kTapPauseFrames = 30;  // before the next tap or re-press
constexpr float kEdge = 0.04f;       // of the screen width kept free at either side while dragging
constexpr float kGripLeft = 0.15f, kGripRight = 0.85f;  // where a re-grip presses again
constexpr float kSteerHeight = 0.3f;                    // of the screen height: the thumb's place

// The sideways range the steering allows in a clamp state; false when it takes no drag.
bool SteeringRange(ClampState state, float& lo, float& hi) {
    switch (state) {
        case ClampState::OnRunning:
            lo = -5.0f;
            hi = 5.0f;
            return true;
        case ClampState::OutTunnelLeft:
            lo = -5.3f;
            hi = -2.5f;
            return true;
        case ClampState::OutTunnelRight:
            lo = 2.5f;
            hi = 5.3f;
            return true;
        case ClampState::OutTunnelBigRight:
            lo = -0.5f;
            hi = 5.3f;
            return true;
        case ClampState::OutTunnelBigLeft:
            lo = -5.3f;
            hi = 0.5f;
            return true;
        case ClampState::InTunnels:
        case ClampState::HandLeft:
        case ClampState::HandRight:
            break;
    }
    return false;
}

bool Classify(const engine::Collider& c, Sighting::Kind& kind) {
    const std::string& tag = c.gameObject().tag();
    if (tag == "DroppableBone") {
        kind = Sighting::Kind::Bone;
        return !c.isTrigger();  // a thrown bone is collected by a solid contact
    }
    // The level's pieces act through their trigger volumes; a ball knocked loose is solid
    // and harmless.
    if (!c.isTrigger()) return false;
    if (tag == "Bone") {
        kind = Sighting::Kind::Bone;
    } else if (tag == "Ball Obstacle" || tag == "Hydrant" || tag == "Pipe") {
        kind = Sighting::Kind::Obstacle;
    } else if (tag == "Poop") {
        kind = Sighting::Kind::Dropping;
    } else {
        return false;
    }
    return true;
}

bool Usable(const engine::Component* c) {
    return c && c->isActiveAndEnabled() && c->gameObject().activeInHierarchy() &&
           !c->gameObject().IsDestroyed();
}

}  // namespace

std::optional<Skill> SkillNamed(std::string_view name) {
    for (const Skill& s : {kExpert, kCasual, kNovice}) {
        if (name == s.name) return s;
    }
    return std::nullopt;
}

Autopilot::Autopilot(engine::World& world, const Skill& skill, std::uint64_t seed)
    : world_(world), skill_(skill), seed_(seed) {
    SetLevel(0);
}

void Autopilot::SetLevel(int level) {
    // The seed and the level number, mixed so that neighbouring seeds or levels share nothing.
    aimState_ =
        seed_ * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(level) * 0xD1B54A32D192ED03ull;
    rows_.clear();
}

double Autopilot::NextUniform() {
    // SplitMix64: the same draws on every platform.
    std::uint64_t z = (aimState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

float Autopilot::AimOffset(const Snapshot& look) {
    if (!(skill_.aimError > 0.0f)) return 0.0f;
    // New rows get their offsets front first.
    std::vector<const Sighting*> hazards;
    for (const Sighting& h : look.ahead) {
        if (h.kind != Sighting::Kind::Bone) hazards.push_back(&h);
    }
    std::sort(hazards.begin(), hazards.end(),
              [](const Sighting* a, const Sighting* b) { return a->minZ < b->minZ; });
    constexpr float kRowDepth = 1.0f;
    for (const Sighting* h : hazards) {
        auto row = std::find_if(rows_.begin(), rows_.end(),
                                [&](const Row& r) { return std::fabs(r.z - h->minZ) < kRowDepth; });
        if (row != rows_.end()) {
            row->maxZ = std::max(row->maxZ, h->maxZ);
            continue;
        }
        const float offset = skill_.aimError * static_cast<float>(2.0 * NextUniform() - 1.0);
        rows_.push_back({h->minZ, h->maxZ, offset});
    }
    // The first row the dog's tail has not passed.
    const Row* next = nullptr;
    for (const Row& r : rows_) {
        if (r.maxZ >= look.dog.rearZ && (!next || r.z < next->z)) next = &r;
    }
    return next ? next->offset : 0.0f;
}

void Autopilot::Notice(std::string_view channel) {
    if (channel == "OnStart") {
        roundOpen_ = true;
        tapPause_ = 0;  // the round takes the press at once
    }
    if (channel == "OnAwake" || channel == "OnEnd") roundOpen_ = false;
}

void Autopilot::BeforeFrame(engine::HeadlessDriver& driver) {
    // The managers it reads (T::Instance()) are those of the world it plays.
    engine::World::Scope current(world_);
    plan_.path.clear();
    if (tapping_) {
        Tap(driver);
        return;
    }
    if (tapPause_ > 0) --tapPause_;
    GameSettings* settings = GameSettings::Instance();
    if (settings && settings->state == CharacterState::Play) {
        Steer(driver);
    } else if (settings && settings->state == CharacterState::Idle) {
        // The round takes the press once it has started; until then there is nothing to do.
        if (!roundOpen_) return;
        if (held_) {
            if (tapPause_ == 0) Up(driver);  // a press that started nothing: lift, try again
            return;
        }
        if (tapPause_ > 0) return;
        glm::vec2 at = world_.screenSize() * 0.5f;
        hud_.clear();
        bool found = false;
        for (const engine::UIElement& e : Elements()) {
            if (Usable(e.button)) hud_.emplace_back(e.object);
            if (!found && Usable(e.pressArea)) found = ReachablePoint(*e.object, at);
        }
        Down(driver, at);
        tapPause_ = kTapPauseFrames;
    } else {
        // The title, or a run that has ended: let go, then take the button on offer.
        if (held_) {
            Up(driver);
            return;
        }
        Tap(driver);
    }
}

void Autopilot::Tap(engine::HeadlessDriver& driver) {
    if (tapping_) {
        if (++tapFrames_ <= kTapHoldFrames) return;
        Up(driver);
        tapping_.Reset();
        tapPause_ = kTapPauseFrames;
        return;
    }
    if (tapPause_ > 0) return;
    // The biggest button on offer is the call to action ("Tap to play", "Next", "Retry");
    // those that were there while the dog ran (a mute switch) belong to the HUD and are left
    // alone. Among equals the topmost wins: a panel is drawn over what it covers.
    const std::vector<engine::UIElement>& elements = Elements();
    engine::GameObject* best = nullptr;
    glm::vec2 bestAt{0.0f};
    float bestArea = 0.0f;
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
        if (!Usable(e->button) || !e->button->interactable) continue;
        if (std::find(hud_.begin(), hud_.end(), engine::Ref<engine::GameObject>(e->object)) !=
            hud_.end()) {
            continue;
        }
        const float area = e->screenRect.size().x * e->screenRect.size().y;
        glm::vec2 at;
        if (area <= bestArea || !ReachablePoint(*e->object, at)) continue;
        best = e->object;
        bestAt = at;
        bestArea = area;
    }
    if (!best) return;
    tapping_ = best;
    tapFrames_ = 0;
    Down(driver, bestAt);
}

void Autopilot::Steer(engine::HeadlessDriver& driver) {
    const glm::vec2 screen = world_.screenSize();
    if (!held_) {
        // A fresh grip (after the start, or on the far side after running out of screen).
        glm::vec2 at{gripX_ * screen.x, kSteerHeight * screen.y};
        // Never on a control of the HUD: try a little lower or higher.
        for (float y : {kSteerHeight, 0.2f, 0.4f, 0.12f, 0.5f}) {
            at.y = y * screen.y;
            if (!ControlAt(at)) break;
        }
        Down(driver, at);
        gripX_ = 0.5f;
        return;
    }
    if (!Look()) return;
    GameSettings* settings = GameSettings::Instance();
    float lo = 0.0f, hi = 0.0f;
    Snapshot look;
    look.time = world_.time();
    look.steering = settings && SteeringRange(settings->_clampState, lo, hi);
    if (look.steering) {
        // In a run the rig follow keeps the back rig within [-5, 5] whatever the clamp state.
        dog_.minX = std::max(lo, -5.0f);
        dog_.maxX = std::min(hi, 5.0f);
        look.steering = !(dog_.minX > dog_.maxX);
    }
    PlayerSwerve* swerve = swerve_.Get();
    PlayerMovement* movement = movement_.Get();
    lane.moveSpeed = movement ? movement->_moveSpeed : lane.moveSpeed;

    // What the decision sees: this look, or (a skill with human limits) the one taken the
    // perception delay ago.
    const bool limited = skill_.perceptionDelay > 0.0f || skill_.aimError > 0.0f;
    const Snapshot* seen = &look;
    if (limited) {
        look.dog = dog_;
        look.ahead = sightings_;
        for (Sighting& s : look.ahead) s.object = nullptr;
        looks_.push_back(std::move(look));
        // (A microsecond's slack: the delay is a float, the game's time a sum of frame times.)
        const double due = world_.time() - static_cast<double>(skill_.perceptionDelay) + 1e-6;
        while (looks_.size() > 1 && looks_[1].time <= due) looks_.pop_front();
        seen = &looks_.front();
    }
    if (!seen->steering) return;  // hold still
    // The aim error: the thumb takes the dog to be that far off where it is.
    const float offset = limited ? AimOffset(*seen) : 0.0f;
    if (limited) {
        DogView misjudged = seen->dog;
        misjudged.x = std::clamp(seen->dog.x - offset, seen->dog.minX, seen->dog.maxX);
        plan_ = ChooseLane(misjudged, seen->ahead, lane);
    } else {
        plan_ = ChooseLane(dog_, sightings_, lane);
    }

    // Where the thumb takes the dog to be, and where it wants it next.
    float believed = dog_.x;
    float aim = plan_.nextX;
    if (limited) {
        believed = seen->dog.x - offset;
        for (const Snapshot& s : looks_) believed += s.asked;
        // The dog has run on since the look: the plan's x for the stage it is in now.
        const double run = (world_.time() - seen->time) * static_cast<double>(lane.moveSpeed);
        const auto stage = static_cast<std::size_t>(
            std::max(0.0, std::floor(run / static_cast<double>(lane.stageLength) + 1e-6)));
        if (!plan_.path.empty()) aim = plan_.path[std::min(stage, plan_.path.size() - 1)];
    }

    // The steering moves the back rig by the fraction min(1, dt × smoothness) of
    // _swerveSpeed × drag / screen width each frame and drops the rest, so the drag that
    // puts the rig at x is the distance over that gain.
    const float dt = world_.deltaTime() > 0.0f ? world_.deltaTime() : 1.0f / 60.0f;
    const float fraction = std::min(1.0f, dt * swerve->_swerveSmoothness);
    const float gain = fraction * swerve->_swerveSpeed / screen.x;
    if (!(gain > 0.0f)) return;
    const float limit = lane.maxLateralSpeed * dt;
    const float want = std::clamp(aim - believed, -limit, limit);
    const float drag = want / gain;
    if (std::fabs(drag) < 0.5f) return;
    const float x = pointer_.x + drag;
    if (x < kEdge * screen.x || x > (1.0f - kEdge) * screen.x) {
        // Out of screen: lift now, press again on the side the drag comes from.
        gripX_ = drag > 0.0f ? kGripLeft : kGripRight;
        Up(driver);
        return;
    }
    const float from = pointer_.x;
    Move(driver, {x, pointer_.y});
    if (limited) looks_.back().asked = (pointer_.x - from) * gain;
}

bool Autopilot::Look() {
    PlayerSwerve* swerve = swerve_.Get();
    if (!Usable(swerve)) {
        swerve = world_.FindObjectOfType<PlayerSwerve>();
        swerve_ = swerve;
        hits_.clear();
        looks_.clear();
        movement_ = swerve ? swerve->gameObject().GetComponent<PlayerMovement>() : nullptr;
    }
    engine::BoxCollider* box = box_.Get();
    if (!box || box->gameObject().IsDestroyed() || !box->gameObject().activeInHierarchy()) {
        engine::GameObject* player = world_.FindWithTag("Player");
        box = player ? player->GetComponent<engine::BoxCollider>() : nullptr;
        box_ = box;
    }
    if (!swerve || !box || !swerve->backRig) return false;

    // The box as its object places it (also while it is switched off after a hit).
    const engine::Transform& t = box->gameObject().transform();
    const glm::vec3 centre = t.TransformPoint(box->center());
    const glm::vec3 half = 0.5f * glm::abs(box->size() * t.lossyScale());
    dog_.x = swerve->backRig->transform().position().x;
    dog_.halfWidth = half.x;
    dog_.rearZ = centre.z - half.z;
    dog_.frontZ = centre.z + half.z;

    // Everything at the dog's height from its tail to lookAhead past its nose, on the track.
    const float nearZ = dog_.rearZ - 0.5f, farZ = dog_.frontZ + lane.lookAhead;
    const glm::vec3 queryCentre{0.0f, centre.y, 0.5f * (nearZ + farZ)};
    const glm::vec3 queryHalf{6.5f, half.y, 0.5f * (farZ - nearZ)};
    engine::PhysicsFilter filter;
    engine::Physics::OverlapBox(world_, queryCentre, queryHalf, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                filter, found_);
    sightings_.clear();
    for (engine::Collider* c : found_) {
        if (&c->gameObject() == &box->gameObject()) continue;
        Sighting seen;
        if (!Classify(*c, seen.kind)) continue;
        const engine::physics::Aabb bounds = c->bounds();
        seen.minX = bounds.min.x;
        seen.maxX = bounds.max.x;
        seen.minZ = bounds.min.z;
        seen.maxZ = bounds.max.z;
        seen.object = &c->gameObject();
        sightings_.push_back(seen);
    }
    if (box->IsInWorld()) ReportHits();
    return true;
}

void Autopilot::ReportHits() {
    // The box overlaps a hazard now: the next physics step reports the contact. Told once per
    // hazard, for whoever reads the trace to see what went wrong where.
    for (const Sighting& h : sightings_) {
        if (h.kind == Sighting::Kind::Bone || !h.object) continue;
        if (h.minX > dog_.x + dog_.halfWidth || h.maxX < dog_.x - dog_.halfWidth) continue;
        if (h.minZ > dog_.frontZ || h.maxZ < dog_.rearZ) continue;
        const engine::Ref<engine::GameObject> hazard(h.object);
        if (std::find(hits_.begin(), hits_.end(), hazard) != hits_.end()) continue;
        hits_.push_back(hazard);
        char where[64];
        std::snprintf(where, sizeof where, " at x = %.2f, z = %.2f", dog_.x, dog_.frontZ);
        engine::Log::Info("autopilot", "the dog runs into \"" + h.object->name() + "\" (" +
                                           h.object->tag() + ")" + where);
    }
}

const std::vector<engine::UIElement>& Autopilot::Elements() {
    // Laid out now, as the next frame's input phase will: what came on the screen since the
    // last frame is there.
    engine::UISystem& ui = engine::UISystem::Of(world_);
    ui.Layout();
    return ui.elements();
}

engine::GameObject* Autopilot::ControlAt(glm::vec2 logical) const {
    // As the UI system delivers a press: the nearest object from the one hit up to its
    // canvas that has a button or a press area.
    for (engine::GameObject* o = engine::UISystem::Of(world_).HitTest(logical); o;
         o = o->parent()) {
        if (Usable(o->GetComponent<engine::Button>()) ||
            Usable(o->GetComponent<engine::PressArea>())) {
            return o;
        }
    }
    return nullptr;
}

bool Autopilot::ReachablePoint(engine::GameObject& control, glm::vec2& out) const {
    const auto* rect = control.GetComponent<engine::UIRect>();
    if (!rect || !rect->laidOut()) return false;
    const engine::ScreenRect& r = rect->rect();
    if (!(r.max.x > r.min.x && r.max.y > r.min.y)) return false;
    // The centre, then a grid over the rectangle: part of it may lie under something else.
    constexpr float kSpots[] = {0.5f, 0.3f, 0.7f, 0.15f, 0.85f};
    for (float fy : kSpots) {
        for (float fx : kSpots) {
            const glm::vec2 p = r.min + (r.max - r.min) * glm::vec2(fx, fy);
            if (ControlAt(p) == &control) {
                out = p;
                return true;
            }
        }
    }
    return false;
}

// --- Pointer ------------------------------------------------------------------------------

glm::vec2 Autopilot::ToReal(glm::vec2 logical) const {
    // Whole real pixels, as a touch screen reports them; the logical position follows.
    const float scale =
        static_cast<float>(world_.realScreenSize().x) / engine::World::kLogicalScreenWidth;
    return glm::round(logical * scale);
}

void Autopilot::Down(engine::HeadlessDriver& driver, glm::vec2 logical) {
    fed_ = ToReal(logical);
    pointer_ = world_.ToLogical(fed_);
    held_ = true;
    driver.PointerDown(fed_);
    Record(engine::PointerScriptEvent::Kind::Down);
}

void Autopilot::Move(engine::HeadlessDriver& driver, glm::vec2 logical) {
    const glm::vec2 real = ToReal(logical);
    if (real == fed_) return;
    fed_ = real;
    pointer_ = world_.ToLogical(fed_);
    driver.PointerMove(fed_);
    Record(engine::PointerScriptEvent::Kind::Move);
}

void Autopilot::Up(engine::HeadlessDriver& driver) {
    held_ = false;
    driver.PointerUp();
    Record(engine::PointerScriptEvent::Kind::Up);
}

void Autopilot::Record(engine::PointerScriptEvent::Kind kind) {
    if (!recorder_) return;
    engine::PointerScriptEvent e;
    e.frame = world_.frameCount() + 1;
    e.kind = kind;
    e.position = fed_;
    recorder_(e);
}

}  // namespace dogrun
