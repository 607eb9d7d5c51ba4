#pragma once
// The autopilot behind `dogrun --bot`: it plays the game through the primary pointer alone,
// as a player's thumb would, and reads the world only to decide where that thumb goes (it is
// a test tool; it never reads a level file).
//
//   dogrun::Autopilot bot(world);
//   engine::HeadlessDriver driver(world);
//   for (;;) {
//       bot.BeforeFrame(driver);  // pointer down / move / up for the coming frame
//       driver.Step();
//   }
//
// Each frame, before it is stepped, it looks at the world as the last frame left it:
// - a run in progress (GameSettings' state Play): it keeps the pointer down and drags it
//   sideways so that the back rig (the dog's collider follows its x) reaches the x that
//   ChooseLane picks from what lies ahead. When the pointer would leave the screen it lifts
//   and presses again on the other side, the way a thumb re-grips. With the steering off
//   (tunnels, petting hands) it just keeps holding still.
// - a game scene whose round has started (OnStart seen) but whose run has not: it presses the
//   start control (a press area, which acts on the press) and keeps holding.
// - otherwise, the biggest active, interactable button that the pointer can reach and that
//   was not on the screen while the dog ran (those are the HUD's, a mute switch): the title's
//   "Tap to play", an end panel's "Next" or "Retry". It taps its centre (or, if that is
//   covered, a visible part), down, held two frames, up inside (buttons act on release).
// - a run just ended (won, lost, finished): it lets go and waits for a button.
//
// The round's channels reach it through Notice (the program forwards every raise). Each hazard
// the dog runs into is logged (info, subsystem "autopilot"), so a trace shows what went wrong
// where.
//
// A skill (--bot=expert|casual|novice) gives it two human limits and nothing else: the same
// lane choice with the same settings plays every skill.
// - Perception delay D: each frame it decides from the look it took D seconds earlier (the
//   dog, its steering limits and what lay ahead then). What it has dragged since, it knows,
//   as a thumb knows where it is: it takes the dog to be where that look saw it plus the
//   travel its own drags have asked for since, and steers for the plan's x at the stage the
//   dog has run on to meanwhile.
// - Aim error e: each row of hazards (the obstacles and droppings whose fronts lie within a
//   unit of each other along the track) gets one offset, uniform in [-e, +e], drawn in the
//   order the rows come into view from a generator seeded by the seed and the level number;
//   while a row is the next one ahead of the dog's tail, the thumb takes the dog to be that far
//   off where it is (to the left for a positive offset), so it passes the row that far off
//   the plan's line.
// The expert (no delay, no error) plays exactly as the autopilot always has.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/headless.h"
#include "engine/ui/ui_element.h"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class World;
}  // namespace engine
class PlayerSwerve;
class PlayerMovement;

namespace dogrun {

/// One object near the track as the autopilot sees it: what it is to the dog and its
/// collider's world bounds in x and z.
struct Sighting {
    enum class Kind {
        Bone,      ///< to collect ("Bone", or a thrown "DroppableBone")
        Obstacle,  ///< costs every bone carried, or the run ("Ball Obstacle", "Hydrant", "Pipe")
        Dropping,  ///< costs a bone ("Poop")
    };
    Kind kind = Kind::Bone;
    float minX = 0.0f, maxX = 0.0f;
    float minZ = 0.0f, maxZ = 0.0f;
    /// Whose collider it is, for this frame only (the lane choice ignores it).
    engine::GameObject* object = nullptr;
};

/// The dog as the lane choice needs it: its collider's box, which sits at the back rig's x
/// and spans the body's length, and the x range the steering allows right now.
struct DogView {
    float x = 0.0f;           ///< the back rig's x
    float halfWidth = 0.45f;  ///< half the collider's width
    float rearZ = -1.5f;      ///< the collider's z extent
    float frontZ = 1.5f;
    float minX = -5.0f;  ///< the steering limits of the clamp state
    float maxX = 5.0f;
};

/// The lane choice's tuning. Distances in world units.
struct LaneSettings {
    float lookAhead = 25.0f;        ///< how far past the dog's front it looks
    float stageLength = 0.5f;       ///< the plan's step along z
    float cellWidth = 0.125f;       ///< the plan's step across the track
    float maxLateralSpeed = 20.0f;  ///< units sideways per second the plan may ask for
    float moveSpeed = 10.0f;        ///< the dog's forward speed (units per second)
    float clearance = 0.2f;         ///< kept between the dog's box and a hazard's, sideways
    float nearFactor = 0.05f;       ///< of a hazard's cost, for passing within the clearance
    float zClearance = 0.35f;       ///< the same along z, for the physics step's granularity
    float reach = 0.1f;             ///< how far the box must reach into a bone's to count it
    float obstacleCost = 1000.0f;
    float droppingCost = 300.0f;
    float boneValue = 10.0f;
    float moveCost = 0.5f;  ///< per unit of sideways travel: nothing ahead, nothing to do
};

/// The plan: the dog's x at the end of each stage (stage 1 first); `nextX` is path[0], or the
/// dog's x when the plan is empty.
struct LanePlan {
    float nextX = 0.0f;
    std::vector<float> path;
};

/// Picks the dog's path through what lies ahead: a cheapest path over a grid of stages
/// (stageLength of run each) by cells across [minX, maxX], moving at most maxLateralSpeed
/// sideways. A stage costs obstacleCost or droppingCost when the box overlaps a hazard whose z
/// range meets the body's at that stage (the whole body: a long dog's tail still passes a
/// hazard its head has left behind), also anywhere it sweeps across in that stage, and
/// nearFactor of that when it passes within clearance of it; it gains boneValue in the stage in
/// which its front reaches a bone's middle with the box reaching into the bone. Sideways travel
/// costs moveCost per unit, 2 % more for each stage it is put off, so that of two equal paths the
/// one that moves early wins; remaining ties go to the lowest x.
[[nodiscard]] LanePlan ChooseLane(const DogView& dog, const std::vector<Sighting>& ahead,
                                  const LaneSettings& settings = {});

/// A playtesting machine's human limits. The settings of the three skills are fixed: levels
/// are tuned against them.
struct Skill {
    const char* name = "expert";
    float perceptionDelay = 0.0f;  ///< seconds between a look and the decision made from it
    float aimError = 0.0f;         ///< units: the largest offset of a row's aim
};
inline constexpr Skill kExpert{"expert", 0.0f, 0.0f};
inline constexpr Skill kCasual{"casual", 0.3f, 0.4f};
inline constexpr Skill kNovice{"novice", 0.45f, 0.8f};

/// The skill of that name ("expert", "casual", "novice"), or none.
[[nodiscard]] std::optional<Skill> SkillNamed(std::string_view name);

class Autopilot {
public:
    /// An expert, unless told otherwise; `seed` and the level number seed the aim error.
    explicit Autopilot(engine::World& world, const Skill& skill = kExpert, std::uint64_t seed = 0);

    /// The level about to be played (a new round): the aim error's draws start again from
    /// the generator seeded by the seed and this number.
    void SetLevel(int level);
    [[nodiscard]] const Skill& skill() const { return skill_; }

    /// Takes note of a raised channel: "OnStart" opens the round for the press that starts
    /// the run; "OnAwake" and "OnEnd" close it.
    void Notice(std::string_view channel);

    /// Decides the pointer for the coming frame and feeds it through `driver` (real pixels
    /// from the bottom-left of the world's real screen). Call once before each frame.
    void BeforeFrame(engine::HeadlessDriver& driver);

    /// Called with every pointer event the autopilot produces, stamped with the frame it is
    /// applied at (the form of a pointer script, for --record).
    void SetRecorder(std::function<void(const engine::PointerScriptEvent&)> recorder) {
        recorder_ = std::move(recorder);
    }

    /// The tuning of the lane choice (its moveSpeed is taken from the dog every frame).
    LaneSettings lane;

    /// What the last look saw ahead, and the plan made from it (empty outside a run).
    [[nodiscard]] const std::vector<Sighting>& sightings() const { return sightings_; }
    [[nodiscard]] const LanePlan& plan() const { return plan_; }
    /// The dog as the last look saw it.
    [[nodiscard]] const DogView& dog() const { return dog_; }
    /// Whether the pointer is down, and where, in logical pixels.
    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] glm::vec2 pointer() const { return pointer_; }

private:
    /// One look as a delayed decision uses it.
    struct Snapshot {
        double time = 0.0;
        DogView dog;
        bool steering = false;        // the steering took drags when the look was taken
        std::vector<Sighting> ahead;  // objects cleared: they may be gone by the time it is used
        float asked = 0.0f;           // the back rig travel the drag made after this look asked for
    };
    void Steer(engine::HeadlessDriver& driver);
    /// The aim offset for the look `s`: the next row's ahead of the dog's tail (rows first seen
    /// in it get theirs).
    float AimOffset(const Snapshot& s);
    [[nodiscard]] double NextUniform();
    void Tap(engine::HeadlessDriver& driver);
    /// Gathers the dog and what lies ahead of it; false when there is no dog to steer.
    bool Look();
    /// Logs each hazard the dog's box has come to overlap (once per hazard).
    void ReportHits();
    /// The UI as the pointer will meet it in the coming frame.
    const std::vector<engine::UIElement>& Elements();
    /// The control (a button or a press area) the pointer would reach at a logical point.
    [[nodiscard]] engine::GameObject* ControlAt(glm::vec2 logical) const;
    /// A point inside `control`'s rectangle that reaches it, trying the centre first.
    [[nodiscard]] bool ReachablePoint(engine::GameObject& control, glm::vec2& out) const;

    void Down(engine::HeadlessDriver& driver, glm::vec2 logical);
    void Move(engine::HeadlessDriver& driver, glm::vec2 logical);
    void Up(engine::HeadlessDriver& driver);
    void Record(engine::PointerScriptEvent::Kind kind);
    [[nodiscard]] glm::vec2 ToReal(glm::vec2 logical) const;

    engine::World& world_;
    Skill skill_;
    std::uint64_t seed_ = 0;
    std::uint64_t aimState_ = 0;  // the aim error's generator
    struct Row {
        float z = 0.0f, maxZ = 0.0f, offset = 0.0f;
    };
    std::vector<Row> rows_;       // the hazard rows seen this round, with their offsets
    std::deque<Snapshot> looks_;  // the delayed looks, oldest first
    std::function<void(const engine::PointerScriptEvent&)> recorder_;

    bool roundOpen_ = false;  // OnStart seen, no OnAwake or OnEnd since
    bool held_ = false;
    glm::vec2 pointer_{0.0f};  // logical pixels
    glm::vec2 fed_{0.0f};      // what the driver was last given, real pixels
    float gripX_ = 0.5f;       // where the next steering press goes, of the screen width

    // A tap in progress: the button's object, frames held so far; then a pause before the
    // next tap so that a scene load it causes can happen first.
    engine::Ref<engine::GameObject> tapping_;
    int tapFrames_ = 0;
    int tapPause_ = 0;
    // The buttons on the screen when the run was started: the HUD's, never tapped.
    std::vector<engine::Ref<engine::GameObject>> hud_;
    // The hazards reported as run into, this run.
    std::vector<engine::Ref<engine::GameObject>> hits_;

    // The dog, found again when its scene goes.
    engine::Ref<PlayerSwerve> swerve_;
    engine::Ref<PlayerMovement> movement_;
    engine::Ref<engine::BoxCollider> box_;

    DogView dog_;
    std::vector<engine::Collider*> found_;
    std::vector<Sighting> sightings_;
    LanePlan plan_;
};

}  // namespace dogrun
