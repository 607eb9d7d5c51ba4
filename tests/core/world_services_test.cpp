// What a world owns besides its objects: the systems of each phase, and the services that
// game code reaches through the static entry points (the store, the log, the random
// generator, the content, the current world itself). Two worlds side by side must never
// reach each other's.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/anim/animation_system.h"
#include "engine/camera/camera_system.h"
#include "engine/graphics/material.h"
#include "engine/particles/particle_world.h"
#include "engine/physics/physics_system.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// --- Phases ------------------------------------------------------------------------------

// A system that writes "<label> <phase>" for every call it gets.
class Noting : public WorldSystem {
public:
    Noting(PhaseSet phases, std::string label, std::vector<std::string>& out)
        : WorldSystem(phases), label_(std::move(label)), out_(out) {}
    void OnPhase(World&, FramePhase phase) override {
        out_.push_back(label_ + " " + FramePhaseName(phase));
    }
    void OnFixedStep(World&, double) override { out_.push_back(label_ + " fixed step"); }

private:
    std::string label_;
    std::vector<std::string>& out_;
};
class First : public Noting {
    using Noting::Noting;
};
class Second : public Noting {
    using Noting::Noting;
};

TEST(WorldPhases, ASystemRunsOnlyInTheDeclaredPhasesAfterThoseInstalledBeforeIt) {
    std::vector<std::string> calls;
    World world;
    world.SetFixedDeltaTime(1.0 / 60.0);  // one fixed step per frame
    world.AddSystem<First>(PhaseSet{FramePhase::Render, FramePhase::Input}, "first", calls);
    world.AddSystem<Second>(
        PhaseSet{FramePhase::CamerasAndParticles, FramePhase::Render, FramePhase::Physics},
        "second", calls);
    HeadlessDriver(world).Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first input", "second fixed step",
                                               "second cameras and particles", "first render",
                                               "second render"}));
    EXPECT_EQ(world.systemsOf(FramePhase::Render).size(), 2u);
    EXPECT_TRUE(world.systemsOf(FramePhase::Tweens).empty());
}

TEST(WorldPhases, TheEngineInstallsItsSystemsInTheDocumentedOrder) {
    World world;
    InstallEngineSystems(world);
    const auto names = [&](FramePhase phase) {
        std::vector<std::string> out;
        for (const WorldSystem* s : world.systemsOf(phase)) out.push_back(typeid(*s).name());
        return out;
    };
    const auto name = [](const auto& system) { return std::string(typeid(system).name()); };
    EXPECT_EQ(names(FramePhase::Input), std::vector<std::string>{name(UISystem::Of(world))});
    EXPECT_EQ(names(FramePhase::Physics), std::vector<std::string>{name(PhysicsSystem::Of(world))});
    EXPECT_EQ(names(FramePhase::Tweens), std::vector<std::string>{name(TweenSystem::Of(world))});
    EXPECT_EQ(names(FramePhase::Animation),
              std::vector<std::string>{name(AnimationSystem::Of(world))});
    EXPECT_EQ(names(FramePhase::CamerasAndParticles),
              (std::vector<std::string>{name(UISystem::Of(world)), name(CameraSystem::Of(world)),
                                        name(ParticleWorld::Of(world))}))
        << "the UI lays out before the cameras follow";
    for (FramePhase phase : {FramePhase::Start, FramePhase::Update, FramePhase::Routines,
                             FramePhase::LateUpdate, FramePhase::Render, FramePhase::Destruction,
                             FramePhase::EndOfFrame, FramePhase::SceneLoad}) {
        EXPECT_TRUE(world.systemsOf(phase).empty()) << FramePhaseName(phase);
    }
}

TEST(WorldPhasesDeathTest, InstallationMistakesStopTheProgramNamingTheSystem) {
    std::vector<std::string> calls;
    EXPECT_DEATH(
        {
            World world;
            world.AddSystem<First>(PhaseSet{FramePhase::Update}, "first", calls);
        },
        "First declares a phase in which systems cannot run");
    EXPECT_DEATH(
        {
            World world;
            world.AddSystem<First>(PhaseSet{}, "first", calls);
            world.AddSystem<First>(PhaseSet{}, "again", calls);
        },
        "First is installed twice");
    EXPECT_DEATH(
        {
            World world;
            (void)TweenSystem::Of(world);
        },
        "TweenSystem is not installed on this world");
}

// --- The current world -------------------------------------------------------------------

// Notes which world is current in its hooks.
class WhereAmI : public Component {
public:
    std::vector<World*>* seen = nullptr;
    void Awake() override { seen->push_back(World::Current()); }
    void Update() override { seen->push_back(World::Current()); }
    void OnDestroy() override { seen->push_back(World::Current()); }
};

TEST(CurrentWorld, IsTheWorldWhoseCodeRunsAndNoneOutside) {
    std::vector<World*> seen;
    auto older = std::make_unique<World>();
    auto newer = std::make_unique<World>();
    EXPECT_EQ(World::Current(), nullptr) << "making a world makes it current nowhere";
    for (World* w : {older.get(), newer.get()}) {
        GameObject& probe = w->CreateObject("Probe");
        probe.SetActive(false);
        probe.AddComponent<WhereAmI>()->seen = &seen;
        probe.SetActive(true);  // Awake, outside a frame
    }
    HeadlessDriver(*older).Step();
    HeadlessDriver(*newer).Step();
    EXPECT_EQ(seen, (std::vector<World*>{older.get(), newer.get(), older.get(), newer.get()}));
    EXPECT_EQ(World::Current(), nullptr);
    {
        World::Scope outer(*older);
        {
            World::Scope inner(*newer);
            EXPECT_EQ(World::Current(), newer.get());
        }
        EXPECT_EQ(World::Current(), older.get()) << "scopes nest";
    }
    seen.clear();
    const auto gone = reinterpret_cast<std::uintptr_t>(newer.get());
    newer.reset();  // its teardown runs with it current
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(seen[0]), gone);
    EXPECT_EQ(World::Current(), nullptr) << "destroying the newer world leaves none current";
    {
        World::Scope current(*older);
        older.reset();
        EXPECT_EQ(World::Current(), nullptr) << "never a destroyed world";
    }
}

// --- Two worlds side by side -------------------------------------------------------------

// Each frame: stores its label, logs it with a draw of the generator, and looks for its
// world's asset and the other world's.
class Reporter : public Component {
public:
    std::string label, other;
    std::vector<std::uint32_t> draws;
    int ownFound = 0, otherFound = 0;
    void Update() override {
        (void)Prefs().Set("who", label);
        const std::uint32_t draw = Random::Shared().Next();
        draws.push_back(draw);
        Log::Info("test", label + " " + std::to_string(draw));
        ownFound += Resources::Find<Material>("data/" + label) != nullptr;
        otherFound += Resources::Find<Material>("data/" + other) != nullptr;
    }
};

TEST(TwoWorlds, SideBySideEachKeepsItsOwnStoreLogRandomAndContent) {
    static const bool registered = [] {
        RegisterAllEngineTypes(data::TypeRegistry::Get());
        return true;
    }();
    (void)registered;
    struct Game {
        World world;
        MemoryPrefStore store;
        std::vector<std::string> log;
        Reporter* reporter = nullptr;
    };
    Game a, b;
    const std::pair<Game*, const char*> games[] = {{&a, "A"}, {&b, "B"}};
    for (const auto& [game, label] : games) {
        World& w = game->world;
        w.SetPrefs(&game->store);
        w.random().Seed(42);
        w.log().Add([game](const LogRecord& r) { game->log.push_back(std::string(r.text)); });
        auto files = std::make_shared<data::MemoryFileSource>();
        files->Add(std::string("data/") + label + ".json", R"({"type": "Material"})");
        data::Content::Attach(w, files).SetLogging(false);
        game->reporter = w.CreateObject("Reporter").AddComponent<Reporter>();
        game->reporter->label = label;
        game->reporter->other = game == &a ? "B" : "A";
    }
    HeadlessDriver stepA(a.world), stepB(b.world);
    for (int frame = 0; frame < 4; ++frame) {  // interleaved, as threads might
        stepA.Step();
        stepB.Step();
    }
    Random same(42);
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(same.Next());
    for (const auto& [game, label] : games) {
        SCOPED_TRACE(label);
        EXPECT_EQ(game->store.Get("who"), label);
        ASSERT_EQ(game->log.size(), 4u) << "only its own records";
        EXPECT_EQ(game->log[0], std::string(label) + " " + std::to_string(expected[0]));
        EXPECT_EQ(game->reporter->draws, expected) << "the other world's draws take nothing";
        EXPECT_EQ(game->reporter->ownFound, 4);
        EXPECT_EQ(game->reporter->otherFound, 0);
    }
}

}  // namespace
}  // namespace engine
