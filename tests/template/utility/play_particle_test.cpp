// PlayParticle: when the effect spawns after Play (never inside it), where and how it is
// turned, how long each instance lives, which fields are read when, and what cancels or
// stops a spawn. Effects are templates; each instance notes its creation and destruction in
// the journal with the frame and phase they happened in.

#include "template/utility/play_particle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "tests/template/template_fixture.h"

namespace template_utility_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Sits on the effect template; every instance notes "spawn" and "gone".
class EffectProbe : public engine::Component {
public:
    EffectProbe() { takesFrameSteps_ = false; }
    std::function<void(const std::string&)> note;

protected:
    void Awake() override {
        if (note) note("spawn");
    }
    void OnDestroy() override {
        if (note) note("gone");
    }
};

bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}
bool SamePosition(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

class PlayParticleTest : public template_test::TemplateTest {
protected:
    PlayParticleTest() { Build(); }

    /// The effect template, and a scene with the spawner, a spawn point on a moved and turned
    /// rig (so its world placement differs from its local one) and a separate turn point.
    void Build() {
        effect = &world().CreateTemplate("Spark");
        effect->transform().SetLocalPosition({9, 9, 9});  // replaced by the spawn position
        effect->AddComponent<EffectProbe>()->note = Noter();
        LoadScene([this](engine::World& w) {
            AddScript(w);
            holder = &w.CreateObject("Effects");
            particle = holder->AddComponent<PlayParticle>();
            engine::GameObject& rig = w.CreateObject("Rig");
            rig.transform().SetLocalPosition({10, 0, 0});
            rig.transform().SetLocalEulerAngles({0, 90, 0});
            spawnPoint = &w.CreateObject("Spawn Point", &rig);
            spawnPoint->transform().SetLocalPosition({0, 1, 5});
            spawnPoint->transform().SetLocalEulerAngles({0, 0, 30});
            turnPoint = &w.CreateObject("Turn Point");
            turnPoint->transform().SetLocalEulerAngles({90, 0, 0});
        });
        particle->particleFX = effect;
        particle->spawnedTransform = spawnPoint;
        particle->spawnedRotation = turnPoint;
    }

    /// A new world with the same set-up; for tables whose rows each need a fresh round.
    void Rebuild() {
        NewWorld();
        journal.clear();
        log.clear();
        Build();
    }

    /// Live instances of the effect (destruction not requested).
    std::vector<engine::GameObject*> Instances() {
        std::vector<engine::GameObject*> out;
        for (const auto& root : world().activeScene().roots()) {
            if (root->name() == "Spark" && !root->IsDestroyed()) out.push_back(root.get());
        }
        return out;
    }

    engine::GameObject* effect = nullptr;
    engine::GameObject* holder = nullptr;
    PlayParticle* particle = nullptr;
    engine::GameObject* spawnPoint = nullptr;
    engine::GameObject* turnPoint = nullptr;
};

TEST_F(PlayParticleTest, SpawnsWhenTheStartDelayHasElapsedNeverInsidePlay) {
    struct Case {
        float startDelay;
        std::uint64_t spawnFrame;  // Play runs in frame 10
    };
    const Case cases[] = {{0.0f, 11}, {1.0f / 60.0f, 11}, {0.2f, 22}, {0.5f, 40}, {1.2f, 82}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "startDelay " << c.startDelay);
        Rebuild();
        particle->startDelay = c.startDelay;
        std::size_t duringPlay = 99;
        At(10, [&] {
            particle->Play();
            duringPlay = Instances().size();
        });
        StepThrough(c.spawnFrame + 5);
        EXPECT_EQ(duringPlay, 0u);
        EXPECT_THAT(JournalOf("spawn"),
                    ElementsAre(std::to_string(c.spawnFrame) + " routines: spawn"));
        EXPECT_THAT(Errors(), IsEmpty());
    }
}

TEST_F(PlayParticleTest, PlacesTheInstanceAtTheSpawnPointWhenItSpawns) {
    enum class Source { SpawnPoint, TurnPoint };
    struct Case {
        const char* reason;
        bool useTransformRotation;
        std::function<void()> duringDelay;  // frame 25
        Source orientation;
    };
    const Case cases[] = {
        {"the spawn point's own orientation", true, nullptr, Source::SpawnPoint},
        {"the orientation of spawnedRotation", false, nullptr, Source::TurnPoint},
        {"the flag counts as it was at the call (false, then true)", false,
         [this] { particle->useTransformRotation = true; }, Source::TurnPoint},
        {"the flag counts as it was at the call (true, then false)", true,
         [this] { particle->useTransformRotation = false; }, Source::SpawnPoint},
        {"the spawn point moved and turned during the delay", true,
         [this] {
             spawnPoint->transform().SetLocalPosition({-3, 2, 8});
             spawnPoint->transform().SetLocalEulerAngles({10, 20, 0});
         },
         Source::SpawnPoint},
        {"the rig carrying the spawn point moved during the delay", false,
         [this] {
             spawnPoint->parent()->transform().SetLocalPosition({0, 4, 100});
         },
         Source::TurnPoint},
        {"the turn point turned during the delay", false,
         [this] {
             turnPoint->transform().SetLocalEulerAngles({0, 0, 45});
         },
         Source::TurnPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Rebuild();
        particle->startDelay = 0.5f;
        particle->useTransformRotation = c.useTransformRotation;
        At(10, [&] { particle->Play(); });
        if (c.duringDelay) At(25, [&] { c.duringDelay(); });
        StepThrough(40);

        const std::vector<engine::GameObject*> spawned = Instances();
        ASSERT_EQ(spawned.size(), 1u);
        const engine::GameObject& instance = *spawned[0];
        EXPECT_EQ(instance.parent(), nullptr);
        EXPECT_TRUE(
            SamePosition(instance.transform().position(), spawnPoint->transform().position()));
        const engine::GameObject* source =
            c.orientation == Source::SpawnPoint ? spawnPoint : turnPoint;
        const engine::GameObject* other =
            c.orientation == Source::SpawnPoint ? turnPoint : spawnPoint;
        EXPECT_TRUE(SameRotation(instance.transform().rotation(), source->transform().rotation()));
        EXPECT_FALSE(SameRotation(instance.transform().rotation(), other->transform().rotation()));
    }
}

TEST_F(PlayParticleTest, TwoPlaysOneSecondApartCoexistForTwoSeconds) {
    // destroyDelay 3 (the default), no start delay: Plays in frames 10 and 70 spawn in 11 and
    // 71 and are destroyed in 191 and 251.
    ASSERT_EQ(particle->destroyDelay, 3.0f);
    At(10, [&] { particle->Play(); });
    At(70, [&] { particle->Play(); });

    // Live instances after each frame, as runs "first-last: count".
    std::vector<std::string> runs;
    std::size_t runCount = 0;
    std::uint64_t runStart = 1;
    for (std::uint64_t frame = 1; frame <= 300; ++frame) {
        Step();
        const std::size_t n = Instances().size();
        if (frame == 1) runCount = n;
        if (n != runCount) {
            runs.push_back(std::to_string(runStart) + "-" + std::to_string(frame - 1) + ": " +
                           std::to_string(runCount));
            runStart = frame;
            runCount = n;
        }
    }
    runs.push_back(std::to_string(runStart) + "-300: " + std::to_string(runCount));
    EXPECT_THAT(runs, ElementsAre("1-10: 0", "11-70: 1", "71-190: 2", "191-250: 1", "251-300: 0"));
    EXPECT_THAT(journal, ElementsAre("11 routines: spawn", "71 routines: spawn",
                                     "191 destruction: gone", "251 destruction: gone"));
}

TEST_F(PlayParticleTest, ReadsStartDelayAtPlayAndDestroyDelayAtTheSpawn) {
    particle->startDelay = 0.5f;
    At(10, [&] { particle->Play(); });
    At(20, [&] {
        particle->startDelay = 2.0f;
        particle->destroyDelay = 1.0f;
    });
    StepThrough(200);
    EXPECT_THAT(journal, ElementsAre("40 routines: spawn", "100 destruction: gone"));
}

TEST_F(PlayParticleTest, WithoutAnEffectNothingHappens) {
    particle->particleFX = nullptr;
    std::size_t routinesAfterPlay = 99;
    At(10, [&] {
        particle->Play();
        routinesAfterPlay = world().routines().RunningCount();
    });
    StepThrough(30);
    EXPECT_EQ(routinesAfterPlay, 0u);
    EXPECT_THAT(Instances(), IsEmpty());
    EXPECT_THAT(log, IsEmpty());

    // The effect is read again at the spawn: taken away during the delay, nothing spawns.
    Rebuild();
    particle->startDelay = 0.5f;
    At(10, [&] { particle->Play(); });
    At(20, [&] { particle->particleFX = nullptr; });
    StepThrough(60);
    EXPECT_THAT(Instances(), IsEmpty());
    EXPECT_THAT(JournalOf("spawn"), IsEmpty());
}

TEST_F(PlayParticleTest, EndingTheSpawnerDuringTheDelayCancelsTheSpawn) {
    struct Case {
        const char* reason;
        std::function<void()> atFrame20;
    };
    const Case cases[] = {
        {"its object destroyed", [this] { world().Destroy(*holder); }},
        {"the component destroyed", [this] { world().Destroy(*particle); }},
        // Deactivating stops its routines for good; activating again does not restart them.
        {"its object deactivated and activated again",
         [this] {
             holder->SetActive(false);
             holder->SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Rebuild();
        particle->startDelay = 0.5f;
        At(10, [&] { particle->Play(); });
        At(20, [&] { c.atFrame20(); });
        StepThrough(100);
        EXPECT_THAT(Instances(), IsEmpty());
        EXPECT_THAT(journal, IsEmpty());
        EXPECT_THAT(Errors(), IsEmpty());
    }
}

TEST_F(PlayParticleTest, AnInstanceOutlivesItsSpawner) {
    At(10, [&] { particle->Play(); });
    At(20, [&] { world().Destroy(*holder); });
    StepThrough(200);
    EXPECT_THAT(journal, ElementsAre("11 routines: spawn", "191 destruction: gone"));
}

TEST_F(PlayParticleTest, AMissingSpawnTransformLogsAnErrorAndSpawnsNothing) {
    // Play runs in frame 10 with a start delay of 0.5 s, so the spawn is due in frame 40.
    struct Case {
        const char* reason;
        bool useTransformRotation;
        std::uint64_t when;  // 5: before Play; 20: during the delay
        std::function<void()> change;
        bool spawns;
    };
    const Case cases[] = {
        {"no spawn transform", true, 5, [this] { particle->spawnedTransform = nullptr; }, false},
        {"the spawn transform cleared during the delay", true, 20,
         [this] { particle->spawnedTransform = nullptr; }, false},
        {"the spawn transform destroyed during the delay", true, 20,
         [this] { world().Destroy(*spawnPoint); }, false},
        {"no spawnedRotation while it is the orientation source", false, 5,
         [this] { particle->spawnedRotation = nullptr; }, false},
        {"the orientation source destroyed during the delay", false, 20,
         [this] { world().Destroy(*turnPoint); }, false},
        // The source is chosen at the call: the object then in spawnedRotation turns it.
        {"spawnedRotation cleared after the call", false, 20,
         [this] { particle->spawnedRotation = nullptr; }, true},
        {"no spawnedRotation does not matter while the spawn point turns the instance", true, 5,
         [this] { particle->spawnedRotation = nullptr; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Rebuild();
        particle->startDelay = 0.5f;
        particle->useTransformRotation = c.useTransformRotation;
        At(c.when, [&] { c.change(); });
        At(10, [&] { particle->Play(); });
        StepThrough(39);
        EXPECT_THAT(Errors(), IsEmpty());
        StepThrough(60);
        EXPECT_EQ(Instances().size(), c.spawns ? 1u : 0u);
        EXPECT_EQ(Errors().size(), c.spawns ? 0u : 1u);
    }
}

}  // namespace
}  // namespace template_utility_test
