// The autopilot: where it steers the dog among bones and hazards, how it drags, re-grips and
// holds still, and how it taps through buttons and presses the start control. Each test
// runs a headless world at exactly 1/60 s per frame with the autopilot feeding the pointer.

#include "app/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/press_area.h"
#include "engine/ui/ui_rect.h"
#include "game/player/game_settings.h"
#include "game/player/player_movement.h"
#include "game/player/player_swerve.h"
#include "tests/support/test_world.h"

namespace dogrun {
namespace {

using Kind = engine::PointerScriptEvent::Kind;

/// Counts the calls it gets; the start control's switches its object off, as the game's does.
class Clicks : public engine::Component {
public:
    Clicks() { takesFrameSteps_ = false; }
    void Count() {
        frames.push_back(world().frameCount());
        if (switchOff) gameObject().SetActive(false);
    }
    std::vector<std::uint64_t> frames;
    bool switchOff = false;
};

/// A level piece: a trigger box standing on the track.
struct Piece {
    std::string name;
    std::string tag;
    float x = 0.0f, z = 0.0f;
    glm::vec3 size{1.0f};
};

Piece Bone(const std::string& name, float x, float z) {
    return {name, "Bone", x, z, {1.6f, 1.2f, 1.0f}};
}
Piece Ball(const std::string& name, float x, float z) {
    return {name, "Ball Obstacle", x, z, {2.0f, 2.0f, 2.0f}};
}
Piece Hydrant(const std::string& name, float x, float z) {
    return {name, "Hydrant", x, z, {1.2f, 2.0f, 1.2f}};
}
Piece Pipe(const std::string& name, float x, float z) {
    return {name, "Pipe", x, z, {3.0f, 1.2f, 1.0f}};
}
Piece Poop(const std::string& name, float x, float z) {
    return {name, "Poop", x, z, {1.0f, 1.0f, 1.0f}};
}

class BotTest : public ::testing::Test {
protected:
    BotTest() {
        world.SetPrefs(&prefs_);
        engine::InstallEngineSystems(world);
        bot.SetRecorder([this](const engine::PointerScriptEvent& e) { events.push_back(e); });
    }

    /// The dog as the template builds it, cut to what steering needs: the root runs forward
    /// (10 units/s), the back rig follows the drag (swerve 14 per screen width, smoothing 18),
    /// and the collider, 0.9 wide and `length` long, rides on the back rig as DogParts keeps it.
    void AddDog(float length = 3.0f) {
        settings = world.CreateObject("Game Settings").AddComponent<GameSettings>();
        engine::GameObject& player = world.CreateObject("Player");
        backRig = &world.CreateObject("BackRig", &player);
        engine::GameObject& forward = world.CreateObject("ForwardRig", &player);
        collider = &world.CreateObject("Collider", backRig);
        collider->SetTag("Player");
        collider->transform().SetLocalPosition({0.0f, 0.9f, 0.0f});
        collider->AddComponent<engine::BoxCollider>()->SetSize({0.9f, 1.0f, length});
        collider->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* movement = player.AddComponent<PlayerMovement>();
        movement->_moveSpeed = 10.0f;
        movement->isTranslating = true;
        swerve = player.AddComponent<PlayerSwerve>();
        swerve->_swerveSpeed = 14.0f;
        swerve->_swerveSmoothness = 18.0f;
        swerve->lerpValue = 9.0f;
        swerve->backRig = backRig;
        swerve->forwardRig = &forward;
    }

    void AddPieces(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces) {
            engine::GameObject& o = world.CreateObject(p.name);
            o.SetTag(p.tag);
            o.transform().SetPosition({p.x, 0.0f, p.z});
            auto* box = o.AddComponent<engine::BoxCollider>();
            box->SetIsTrigger(true);
            box->SetCenter({0.0f, 0.5f * p.size.y, 0.0f});
            box->SetSize(p.size);
        }
    }

    /// Starts the round as the game does (OnStart) and runs `frames` frames with the
    /// autopilot at the pointer, noting every piece the dog's box touched.
    void Run(int frames) {
        bot.Notice("OnStart");
        for (int i = 0; i < frames; ++i) {
            bot.BeforeFrame(driver);
            driver.Step();
            if (!collider) continue;
            const engine::Transform& t = collider->transform();
            const auto* box = collider->GetComponent<engine::BoxCollider>();
            for (engine::Collider* c : engine::Physics::OverlapBox(
                     world, t.TransformPoint(box->center()), 0.5f * box->size() * t.lossyScale())) {
                if (&c->gameObject() != collider) touched.insert(c->gameObject().name());
            }
        }
    }

    [[nodiscard]] float DogX() const { return backRig->transform().position().x; }
    [[nodiscard]] int Count(Kind kind, std::uint64_t from = 0) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
            return e.kind == kind && e.frame >= from;
        }));
    }

    // --- UI -----------------------------------------------------------------------------------

    engine::GameObject& Canvas() {
        if (!canvas_) {
            canvas_ = &world.CreateObject("Canvas");
            canvas_->AddComponent<engine::Canvas>();
        }
        return *canvas_;
    }
    /// A button of `size` logical pixels with its bottom-left corner at `corner`.
    Clicks* AddButton(const std::string& name, glm::vec2 corner, glm::vec2 size,
                      bool active = true) {
        engine::GameObject& o = world.CreateObject(name, &Canvas());
        auto* r = o.AddComponent<engine::UIRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0.0f, 0.0f};
        r->anchoredPosition = corner;
        r->size = size;
        auto* clicks = o.AddComponent<Clicks>();
        o.AddComponent<engine::Button>()->onClick.AddListener<&Clicks::Count>(clicks);
        o.SetActive(active);
        return clicks;
    }
    /// The full-screen start control.
    Clicks* AddStartControl() {
        engine::GameObject& o = world.CreateObject("Start Control", &Canvas());
        auto* r = o.AddComponent<engine::UIRect>();
        r->anchorMin = {0.0f, 0.0f};
        r->anchorMax = {1.0f, 1.0f};
        auto* presses = o.AddComponent<Clicks>();
        presses->switchOff = true;
        o.AddComponent<engine::PressArea>()->onPress.AddListener<&Clicks::Count>(presses);
        return presses;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            bot.BeforeFrame(driver);
            driver.Step();
        }
    }

    engine::test::LogCapture log;
    engine::MemoryPrefStore prefs_;  // before the world, which uses it to its end
    engine::World world;
    engine::HeadlessDriver driver{world};
    Autopilot bot{world};
    std::vector<engine::PointerScriptEvent> events;
    GameSettings* settings = nullptr;
    PlayerSwerve* swerve = nullptr;
    engine::GameObject* backRig = nullptr;
    engine::GameObject* collider = nullptr;
    std::set<std::string> touched;

private:
    engine::GameObject* canvas_ = nullptr;
};

// --- Where it steers ----------------------------------------------------------------------

struct LaneCase {
    const char* why;
    std::vector<Piece> pieces;
    float dogLength;
    std::vector<std::string> collected;  // every one of these touched
    std::vector<std::string> avoided;    // none of these touched
};

void PrintTo(const LaneCase& c, std::ostream* os) {
    *os << c.why;
}

class LaneTest : public BotTest, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(LaneTest, ChoosesItsLaneByWhatLiesAhead) {
    const LaneCase& c = GetParam();
    AddDog(c.dogLength);
    AddPieces(c.pieces);
    Run(200);  // 33 units of run
    ASSERT_EQ(settings->state, CharacterState::Play);
    for (const std::string& name : c.collected) EXPECT_TRUE(touched.count(name)) << name;
    for (const std::string& name : c.avoided) EXPECT_FALSE(touched.count(name)) << name;
    EXPECT_TRUE(log.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Autopilot, LaneTest,
    ::testing::Values(
        LaneCase{"a bone line off to the side: it goes and takes every bone",
                 {Bone("B1", 3, 10), Bone("B2", 3, 12.5f), Bone("B3", 3, 15)},
                 3.0f,
                 {"B1", "B2", "B3"},
                 {}},
        LaneCase{
            "a ball in its lane: it leaves the lane", {Ball("Ball", 0, 10)}, 3.0f, {}, {"Ball"}},
        LaneCase{
            "a bone right behind a dropping: the dropping is avoided, the bones beyond "
            "are taken",
            {Poop("Poop", 0, 10), Bone("B1", 0, 11.2f), Bone("B2", 0, 15), Bone("B3", 0, 17.5f)},
            3.0f,
            {"B2", "B3"},
            {"Poop"}},
        LaneCase{"a gate of hydrants and a pipe with one open lane, bones beyond it",
                 {Hydrant("H1", -4.2f, 12), Hydrant("H2", -2.0f, 12), Pipe("Pipe", 1.0f, 12),
                  Hydrant("H3", 4.6f, 12), Bone("B1", 3.2f, 18), Bone("B2", 3.2f, 20.5f)},
                 3.0f,
                 {"B1", "B2"},
                 {"H1", "H2", "Pipe", "H3"}},
        LaneCase{"a long dog: bones beside a ball its head has passed wait for its tail",
                 {Ball("Ball", 2.6f, 9), Bone("B1", 2.6f, 14), Bone("B2", 2.6f, 21),
                  Bone("B3", 2.6f, 23.5f)},
                 10.0f,
                 {"B2", "B3"},
                 {"Ball"}},
        LaneCase{"a gap barely wider than the dog, and nowhere else to go: it threads it",
                 {Pipe("P1", -3.5f, 12), Pipe("P2", -0.5f, 12), Hydrant("H1", 2.7f, 12),
                  Pipe("P3", 4.8f, 12)},
                 3.0f,
                 {},
                 {"P1", "P2", "H1", "P3"}},
        LaneCase{"bones behind a ball in their lane: around the ball, then back in",
                 {Ball("Ball", -3, 10), Bone("B1", -3, 16), Bone("B2", -3, 18.5f)},
                 3.0f,
                 {"B1", "B2"},
                 {"Ball"}}));

TEST(ChooseLaneTest, ANearlyStoppedDogMayStepAsFarAsTheTrackGoes) {
    // Each stage of run lasts ages at a crawl, so any sideways step fits in one: the reach
    // is the whole track, not a count of cells beyond what an int holds.
    DogView dog;  // at x 0, the box 0.9 wide from z -1.5 to 1.5
    Sighting ball;
    ball.kind = Sighting::Kind::Obstacle;
    ball.minX = -1.0f;
    ball.maxX = 1.0f;
    ball.minZ = 5.0f;
    ball.maxZ = 7.0f;
    LaneSettings settings;
    settings.moveSpeed = 1e-9f;
    const LanePlan plan = ChooseLane(dog, {ball}, settings);
    ASSERT_EQ(plan.path.size(), 50u);
    for (std::size_t stage = 6; stage < 12; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage + 1));
        EXPECT_GE(std::fabs(plan.path[stage]), 1.0f + 0.45f + 0.02f) << "clear of the ball";
    }
}

TEST_F(BotTest, WithNothingAheadItHoldsStill) {
    AddDog();
    Run(120);
    EXPECT_EQ(settings->state, CharacterState::Play);
    EXPECT_EQ(DogX(), 0.0f);
    ASSERT_EQ(events.size(), 1u);  // the press that started the run, never let go
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_TRUE(bot.held());
}

TEST_F(BotTest, DragsByTheSwerveMappingAndRegripsAtTheScreenEdge) {
    // From one side of the track to the other and back: 9 units is more drag than a screen
    // width gives (each frame applies 18/60 of 14 units per 1080 pixels), so it must lift
    // and press again, on the side the drag comes from.
    AddDog();
    AddPieces({Bone("L1", -4.5f, 8), Bone("L2", -4.5f, 10.5f), Bone("R1", 4.5f, 22),
               Bone("R2", 4.5f, 24.5f), Bone("L3", -4.5f, 36), Bone("L4", -4.5f, 38.5f)});
    Run(280);
    for (const char* name : {"L1", "L2", "R1", "R2", "L3", "L4"})
        EXPECT_TRUE(touched.count(name)) << name;
    EXPECT_GE(Count(Kind::Up), 2);
    EXPECT_EQ(Count(Kind::Down), Count(Kind::Up) + 1);
    for (std::size_t i = 1; i < events.size(); ++i) {
        // Every lift is followed by a press in the next frame, and moves stay on the screen.
        if (events[i - 1].kind == Kind::Up) {
            EXPECT_EQ(events[i].kind, Kind::Down);
            EXPECT_EQ(events[i].frame, events[i - 1].frame + 1);
        }
        EXPECT_GE(events[i].position.x, 0.0f);
        EXPECT_LE(events[i].position.x, 1080.0f);
    }
}

TEST_F(BotTest, HoldsStillWhileTheSteeringIsOff) {
    AddDog();
    AddPieces({Bone("B1", 3, 30), Bone("B2", 3, 32.5f)});
    Run(1);
    ASSERT_EQ(settings->state, CharacterState::Play);
    for (ClampState off : {ClampState::InTunnels, ClampState::HandLeft, ClampState::HandRight}) {
        SCOPED_TRACE(static_cast<int>(off));
        settings->_clampState = off;
        const std::size_t before = events.size();
        Run(30);
        EXPECT_EQ(events.size(), before);  // no drag, and the finger stays down
        EXPECT_TRUE(bot.held());
    }
    settings->_clampState = ClampState::OnRunning;
    Run(30);
    EXPECT_GT(Count(Kind::Move), 0);
}

TEST_F(BotTest, KeepsToTheLimitsOfATunnelExit) {
    // Leaving a tunnel on the right, the back rig may only be in [2.5, 5]: a bone at x = 0
    // is out of reach, so it drags no further than the limit asks.
    AddDog();
    AddPieces({Bone("B1", 0, 10), Bone("B2", 0, 12.5f)});
    Run(1);
    settings->_clampState = ClampState::OutTunnelRight;
    Run(2);  // the limit puts the back rig at 2.5
    const std::size_t before = events.size();
    Run(60);
    EXPECT_EQ(DogX(), 2.5f);
    EXPECT_NEAR(bot.plan().nextX, 2.5f, 1e-4f);
    EXPECT_FALSE(touched.count("B1"));
    EXPECT_EQ(events.size(), before);  // no dragging against the limit
}

// --- Buttons and the start control ----------------------------------------------------

TEST_F(BotTest, TapsTheBiggestButtonOnTheTitleInRealPixels) {
    world.SetScreenSize(540, 960);  // real pixels are half the logical ones
    Clicks* play = AddButton("Play", {240, 500}, {600, 180});
    Clicks* mute = AddButton("Mute", {900, 1700}, {130, 138});
    Frames(10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(events[1].kind, Kind::Up);
    EXPECT_EQ(events[1].frame, events[0].frame + 3);           // held two frames, released inside
    EXPECT_EQ(events[0].position, glm::vec2(270.0f, 295.0f));  // the centre, (540, 590) logical
    EXPECT_EQ(events[1].position, events[0].position);
    EXPECT_EQ(play->frames, std::vector<std::uint64_t>{events[1].frame});
    EXPECT_TRUE(mute->frames.empty());
}

TEST_F(BotTest, TapsOnlyWhatItCanReach) {
    // A button entirely under a panel is not tapped; one whose centre is covered is tapped
    // where it shows.
    Clicks* hidden = AddButton("Hidden", {100, 100}, {800, 300});
    Clicks* half = AddButton("Half", {100, 1000}, {400, 300});
    engine::GameObject& cover = world.CreateObject("Cover", &Canvas());
    auto* r = cover.AddComponent<engine::UIRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0.0f, 0.0f};
    r->anchoredPosition = {0.0f, 0.0f};
    r->size = {1080.0f, 1200.0f};  // covers Hidden and the lower part of Half, its centre too
    cover.AddComponent<engine::Button>()->interactable = false;
    Frames(8);
    EXPECT_TRUE(hidden->frames.empty());
    ASSERT_EQ(half->frames.size(), 1u);
    ASSERT_FALSE(events.empty());
    EXPECT_GT(events[0].position.y, 1200.0f);
}

TEST_F(BotTest, PressesTheStartControlOnceTheRoundHasStartedAndKeepsHolding) {
    AddDog();
    Clicks* mute = AddButton("Mute", {900, 1700}, {130, 138});
    Clicks* start = AddStartControl();
    Frames(5);  // the round has not started: nothing to press yet
    EXPECT_TRUE(events.empty());
    bot.Notice("OnStart");
    Frames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(start->frames, std::vector<std::uint64_t>{events[0].frame});
    EXPECT_EQ(settings->state, CharacterState::Play);
    Frames(20);
    EXPECT_EQ(Count(Kind::Up), 0);
    EXPECT_TRUE(mute->frames.empty());
}

TEST_F(BotTest, AfterTheRunItLetsGoAndTapsTheEndPanelNotTheHud) {
    AddDog();
    Clicks* mute = AddButton("Mute", {900, 1700}, {130, 138});
    Clicks* next = AddButton("Next", {230, 500}, {620, 210}, false);
    AddStartControl();
    bot.Notice("OnStart");
    Frames(30);
    ASSERT_TRUE(bot.held());
    settings->state = CharacterState::End;  // the finish: the panel comes a while later
    Frames(1);
    EXPECT_FALSE(bot.held());
    Frames(60);
    EXPECT_TRUE(mute->frames.empty());
    const std::uint64_t shown = world.frameCount();
    next->gameObject().SetActive(true);
    bot.Notice("OnEnd");
    Frames(6);
    ASSERT_EQ(next->frames.size(), 1u);
    EXPECT_LE(next->frames[0], shown + 5);
    EXPECT_TRUE(mute->frames.empty());
}

// --- Skills ----------------------------------------------------------------------------

TEST(SkillTest, ThreeNamedSkillsDifferOnlyInTheirHumanLimits) {
    struct Case {
        const char* name;
        float delay, aim;
    };
    for (const Case& c :
         {Case{"expert", 0.0f, 0.0f}, Case{"casual", 0.3f, 0.4f}, Case{"novice", 0.45f, 0.8f}}) {
        SCOPED_TRACE(c.name);
        const std::optional<Skill> skill = SkillNamed(c.name);
        ASSERT_TRUE(skill);
        EXPECT_EQ(skill->perceptionDelay, c.delay);
        EXPECT_EQ(skill->aimError, c.aim);
    }
    EXPECT_FALSE(SkillNamed("Expert"));
    EXPECT_FALSE(SkillNamed(""));
}

/// One course for one machine: the dog at x = 0 and a ball straight ahead at z = 40.
struct BallAhead : BotTest {
    BallAhead(const Skill& skill, std::uint64_t seed, int level) : pilot(world, skill, seed) {
        pilot.SetLevel(level);
        pilot.SetRecorder([this](const engine::PointerScriptEvent& e) {
            if (e.kind == Kind::Move && !firstMove) firstMove = e.frame;
        });
        AddDog();
        AddPieces({Ball("Ball", 0, 40)});
        pilot.Notice("OnStart");
        for (int i = 0; i < 240; ++i) {
            pilot.BeforeFrame(driver);
            driver.Step();
            // Where the back rig is as the dog's front (1.5 ahead of its root) reaches the ball.
            if (!passedAt && backRig->transform().position().z + 1.5f >= 39.0f) passedAt = DogX();
            const engine::Transform& t = collider->transform();
            const auto* box = collider->GetComponent<engine::BoxCollider>();
            for (engine::Collider* c : engine::Physics::OverlapBox(
                     world, t.TransformPoint(box->center()), 0.5f * box->size() * t.lossyScale())) {
                if (&c->gameObject() != collider) touched.insert(c->gameObject().name());
            }
        }
    }
    void TestBody() override {}
    [[nodiscard]] bool HitTheBall() const { return touched.count("Ball") > 0; }

    Autopilot pilot;
    std::uint64_t firstMove = 0;
    std::optional<float> passedAt;
};

TEST(SkillTest, ADelayedMachineStartsToSteerItsDelayLaterAndStillPassesALoneBall) {
    std::uint64_t expertMove = 0;
    for (const Skill& skill : {kExpert, kCasual, kNovice}) {
        SCOPED_TRACE(skill.name);
        // No aim error here: the delay alone.
        const BallAhead course({skill.name, skill.perceptionDelay, 0.0f}, 1, 1);
        ASSERT_NE(course.firstMove, 0u);
        if (skill.perceptionDelay == 0.0f) expertMove = course.firstMove;
        EXPECT_EQ(course.firstMove, expertMove + static_cast<std::uint64_t>(
                                                     std::lround(skill.perceptionDelay * 60.0f)));
        EXPECT_FALSE(course.HitTheBall());
        // What it has dragged since its look it counts as done: no swinging across the track.
        EXPECT_LE(std::fabs(*course.passedAt), 2.5f);
    }
}

TEST(SkillTest, TheAimErrorIsOneOffsetPerRowDrawnFromTheSeedAndTheLevel) {
    const Skill aim{"aim", 0.0f, 0.8f};
    const BallAhead expert(kExpert, 1, 1);
    ASSERT_TRUE(expert.passedAt);
    // The lane beside the ball, off by the offset (which may also have tipped the plan to the
    // other side of the ball).
    auto offset = [&](std::uint64_t seed, int level) {
        const BallAhead course(aim, seed, level);
        const float x = *course.passedAt;
        return x - std::copysign(std::fabs(*expert.passedAt), x);
    };
    const float first = offset(1, 1);
    EXPECT_EQ(offset(1, 1), first) << "the same seed and level, the same aim";
    std::set<float> offsets{first};
    for (const auto& [seed, level] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 7}}) {
        const float o = offset(static_cast<std::uint64_t>(seed), level);
        EXPECT_LE(std::fabs(o), 0.8f + 1e-3f);
        offsets.insert(o);
    }
    EXPECT_EQ(offsets.size(), 4u) << "another seed or level, another aim";
}

}  // namespace
}  // namespace dogrun
