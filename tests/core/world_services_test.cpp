// What a world owns besides its objects: the systems of each phase, and the services that
// game code reaches through the static entry points (the store, the log, the random
// generator, the content, the current world itself). Two worlds side by side must never
// reach each other's.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/camera/camera_system.h"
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
    // The list is held by reference, so it must outlive the world that owns the system; the tests
    // declare it before the world.
    Noting(PhaseSet phases, std::string label, std::vector<std::string>& out)
        : WorldSystem(phases), label_(std::move(label)), out_(out) {}
    void OnPhase(World&, FramePhase phase) override {
        out_.push_back(label_ + " " + FramePhaseName(phase));
    }
    // Physics reports through this hook: a system that declares the phase gets one call per fixed
    // step, and the expected list below holds no separate line for the phase itself.
    void OnFixedStep(World&, double) override { out_.push_back(label_ + " fixed step"); }

private:
    std::string label_;
    std::vector<std::string>& out_;
};
// First and Second add nothing but a distinct type. A world takes one system of each type, so two
// systems in one world need two classes.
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
    // Render is named before Input here on purpose: the set only says where the system takes part,
    // and the calls still come in frame order.
    world.AddSystem<First>(PhaseSet{FramePhase::Render, FramePhase::Input}, "first", calls);
    world.AddSystem<Second>(
        PhaseSet{FramePhase::CamerasAndParticles, FramePhase::Render, FramePhase::Physics},
        "second", calls);
    HeadlessDriver(world).Step();
    // Both systems declare Render, and First was installed earlier, so "first render" precedes
    // "second render". In the other phases only the system that declared them is heard.
    EXPECT_EQ(calls, (std::vector<std::string>{"first input", "second fixed step",
                                               "second cameras and particles", "first render",
                                               "second render"}));
    EXPECT_EQ(world.systemsOf(FramePhase::Render).size(), 2u);
    EXPECT_TRUE(world.systemsOf(FramePhase::Tweens).empty());
}

TEST(WorldPhases, TheEngineInstallsItsSystemsInTheDocumentedOrder) {
    World world;
    InstallEngineSystems(world);
    // Dereferencing the pointer makes typeid give the system's dynamic type. Both sides of each
    // comparison use the raw typeid name, so its spelling doesn't matter.
    const auto names = [&](FramePhase phase) {
        std::vector<std::string> out;
        for (const WorldSystem* s : world.systemsOf(phase)) out.push_back(typeid(*s).name());
        return out;
    };
    const auto name = [](const auto& system) { return std::string(typeid(system).name()); };
    // UISystem is expected here and again under CamerasAndParticles: one installed system may take
    // part in several phases.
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

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps these ahead
// of the test below that starts threads.
TEST(WorldPhasesDeathTest, InstallationMistakesStopTheProgramNamingTheSystem) {
    std::vector<std::string> calls;
    // The block runs in a child process that is expected to die, so the world is made inside it
    // and the parent's list stays empty. The text is matched against what the child writes to its
    // error output.
    EXPECT_DEATH(
        {
            World world;
            world.AddSystem<First>(PhaseSet{FramePhase::Update}, "first", calls);
        },
        "First declares a phase in which systems cannot run");
    // An empty phase set is accepted, so the first call passes and it is the second, with the same
    // type, that stops the program.
    EXPECT_DEATH(
        {
            World world;
            world.AddSystem<First>(PhaseSet{}, "first", calls);
            world.AddSystem<First>(PhaseSet{}, "again", calls);
        },
        "First is installed twice");
    // InstallEngineSystems is not called here, so the lookup finds no tween system and has to stop
    // the program.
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
    // Must be set before the object becomes active, because Awake already writes through it.
    std::vector<World*>* seen = nullptr;
    void Awake() override { seen->push_back(World::Current()); }
    void Update() override { seen->push_back(World::Current()); }
    void OnDestroy() override { seen->push_back(World::Current()); }
};

TEST(CurrentWorld, IsTheWorldWhoseCodeRunsAndNoneOutside) {
    // Declared before the worlds because OnDestroy still writes to it while they are torn down.
    std::vector<World*> seen;
    auto older = std::make_unique<World>();
    auto newer = std::make_unique<World>();
    EXPECT_EQ(World::Current(), nullptr) << "making a world makes it current nowhere";
    for (World* w : {older.get(), newer.get()}) {
        GameObject& probe = w->CreateObject("Probe");
        // Adding the component to an inactive object holds Awake back until the list has been set;
        // SetActive(true) then runs it at once.
        probe.SetActive(false);
        probe.AddComponent<WhereAmI>()->seen = &seen;
        probe.SetActive(true);  // Awake, outside a frame
    }
    HeadlessDriver(*older).Step();
    HeadlessDriver(*newer).Step();
    // The first two entries come from Awake in the loop above, the last two from the Update of
    // each world's single frame.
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
    // Emptied so that the one entry expected after the reset can only be the one OnDestroy writes.
    seen.clear();
    // The address is kept as an integer because the pointer may no longer be used once the world
    // is deleted; only the numbers are compared.
    const auto gone = reinterpret_cast<std::uintptr_t>(newer.get());
    newer.reset();  // its teardown runs with it current
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(seen[0]), gone);
    EXPECT_EQ(World::Current(), nullptr) << "destroying the newer world leaves none current";
    {
        World::Scope current(*older);
        // The world dies while the scope that made it current is still open, so the scope must
        // also end properly after its world is gone.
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
        // Exactly one draw per frame, so the list can be compared with a fresh generator of the
        // same seed.
        const std::uint32_t draw = Random::Shared().Next();
        draws.push_back(draw);
        Log::Info("test", label + " " + std::to_string(draw));
        // The comparison adds 0 or 1, so after n frames ownFound is n if the asset was found in
        // every one. The lookup leaves out the file's ".json" ending.
        ownFound += Resources::Find<Material>("data/" + label) != nullptr;
        otherFound += Resources::Find<Material>("data/" + other) != nullptr;
    }
};

// One game of the side-by-side tests: a world with its own store, log sink, seed and content
// (an asset named after its label), and a Reporter.
struct SideGame {
    explicit SideGame(const std::string& label, const std::string& other) {
        // A static local is initialized once even when two threads arrive together, and the later
        // one waits. The threaded test relies on this, since both games register into the same
        // registry.
        static const bool registered = [] {
            RegisterAllEngineTypes(data::TypeRegistry::Get());
            return true;
        }();
        (void)registered;
        world.SetPrefs(&store);
        // Both games use the same seed, so a draw taken from the wrong world's generator would
        // shift the sequence that Expect replays.
        world.random().Seed(42);
        // The sink captures this, so a SideGame must stay where it was built. The text is copied
        // into a string of its own.
        world.log().Add([this](const LogRecord& r) { log.push_back(std::string(r.text)); });
        auto files = std::make_shared<data::MemoryFileSource>();
        files->Add("data/" + label + ".json", R"({"type": "Material"})");
        // Expect wants exactly one record per frame, which leaves no room for records from the
        // content.
        data::Content::Attach(world, files).SetLogging(false);
        reporter = world.CreateObject("Reporter").AddComponent<Reporter>();
        reporter->label = label;
        reporter->other = other;
    }
    // Everything this game should have seen after `frames` frames.
    void Expect(const std::string& label, int frames) const {
        SCOPED_TRACE(label);
        // Replays the expected draws from the seed given in the constructor; the two numbers must
        // stay equal.
        Random same(42);
        std::vector<std::uint32_t> draws;
        for (int i = 0; i < frames; ++i) draws.push_back(same.Next());
        EXPECT_EQ(store.Get("who"), label);
        // Stops here on a mismatch, because the next line reads the last record. For the same
        // reason frames must be at least 1.
        ASSERT_EQ(log.size(), static_cast<std::size_t>(frames)) << "only its own records";
        EXPECT_EQ(log.back(), label + " " + std::to_string(draws.back()));
        EXPECT_EQ(reporter->draws, draws) << "the other world's draws take nothing";
        EXPECT_EQ(reporter->ownFound, frames);
        EXPECT_EQ(reporter->otherFound, 0);
    }

    MemoryPrefStore store;  // before the world, which uses it to its end
    World world;
    std::vector<std::string> log;
    Reporter* reporter = nullptr;
};

TEST(TwoWorlds, SideBySideEachKeepsItsOwnStoreLogRandomAndContent) {
    SideGame a("A", "B"), b("B", "A");
    HeadlessDriver stepA(a.world), stepB(b.world);
    // Alternating single frames would show any state that one world leaves behind for the other.
    for (int frame = 0; frame < 4; ++frame) {  // interleaved
        stepA.Step();
        stepB.Step();
    }
    a.Expect("A", 4);
    b.Expect("B", 4);
}

TEST(TwoWorlds, OnTwoThreadsAtOnceEachKeepsItsOwn) {
    constexpr int kFrames = 300;
    std::unique_ptr<SideGame> games[2];
    std::thread threads[2];
    const char* labels[2] = {"A", "B"};
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the thread runs. Each
        // thread touches only its own slot of games, so no lock is needed; labels[1 - i] is the
        // other game's label, "B" for i = 0.
        threads[i] = std::thread([&games, &labels, i] {
            // Made, played and ended on its own thread, as a world must be.
            games[i] = std::make_unique<SideGame>(labels[i], labels[1 - i]);
            HeadlessDriver(games[i]->world).Step(kFrames);
            games[i]->Expect(labels[i], kFrames);
            games[i].reset();
        });
    }
    // The threads refer to games and labels on this stack frame, so they must end before the test
    // returns.
    for (std::thread& t : threads) t.join();
}

}  // namespace
}  // namespace engine
