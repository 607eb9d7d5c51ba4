// FinishPlacer: once the level has loaded, the scene's finish rig stands on the level's
// finish marker; a level without one, or no level, leaves the rig in place with a warning.

#include "game/ui/finish_placer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/hazards/end_behaviours.h"
#include "template/events/relays.h"
#include "template/managers/level_manager.h"
#include "template/scriptable/level.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

using Quorrin::EventUtilities::OnLoadEvent;
using Quorrin::Managers::LevelManager;
using Quorrin::Scriptable::Level;
using ::testing::ElementsAre;

// Where the scene builder puts the rig. The test without a marker or level expects the rig back
// exactly here, although it is parked elsewhere while the level loads.
const glm::vec3 kRigHome{0.0f, 0.0f, 100.0f};
/// Counts the trigger entries its object hears.
class EntryCounter : public engine::Component {
public:
    int entries = 0;

protected:
    // Counts every entry whatever the collider, so an expected count of zero means that the object
    // touched no trigger at all.
    void OnTriggerEnter(engine::Collider&) override { ++entries; }
};

// z is 100 + 10000 = 10100, the place the rig is expected to wait in until the level is there. It
// is computed from kRigHome, which has to stay defined above it.
const glm::vec3 kRigParked = kRigHome + glm::vec3(0.0f, 0.0f, 10000.0f);

// A test calls MakeLevel first, then Load, then StepThrough. Load reads `level` while it builds
// the scene, so a level made afterwards would get no loader. Everything hung on the rig after Load
// must be in place before the first frame is stepped, because the relay loads the level in frame
// 1.
class FinishPlacerTest : public template_test::RoundTest {
public:
    /// A template child of `parent` at a local position.
    engine::GameObject& Child(engine::GameObject& parent, const std::string& name,
                              glm::vec3 local) {
        // Public because the table lambdas call it through a FinishPlacerTest&. A TEST_F body is a
        // derived class, and C++ does not let it reach a protected member through a reference to
        // its base.
        engine::GameObject& o = world().CreateTemplate(name, &parent);
        o.transform().SetLocalPosition(local);
        return o;
    }

protected:
    /// A level asset whose template `build` fills under its root "Level 1" (at `origin`).
    void MakeLevel(glm::vec3 origin, const std::function<void(engine::GameObject& root)>& build) {
        level = &world().CreateAsset<Level>("Levels/1");
        // The warning about a missing marker is expected to quote this name, so renaming the root
        // breaks that row.
        engine::GameObject& root = world().CreateTemplate("Level 1");
        root.transform().SetPosition(origin);
        // Made before `build` runs, since the tower test looks "Track" up from inside its build
        // function and dereferences the result.
        world().CreateTemplate("Track", &root);
        // An empty function is allowed: the level then holds just its track, which is the case of
        // a level without a marker.
        if (build) build(root);
        level->levelTemplate = engine::Ref<engine::GameObject>(&root);
    }
    /// How the scene loads the level at OnLoad.
    enum class Loader {
        Relay,     // an OnLoadEvent made before the placer, as the game scene has it
        Listener,  // a GameEventListener, which answers after every QuorMono hook
    };

    /// The scene: the level manager loading `level` at OnLoad (when there is one), the finish
    /// rig at kRigHome and the placer.
    void Load(const std::string& markerName = "Finish", Loader loader = Loader::Relay) {
        LoadRound(nullptr, [this, markerName, loader](engine::World& w) {
            auto* levels = w.CreateObject("LevelManager").AddComponent<LevelManager>();
            // With a null `level` neither branch runs. The scene still has a LevelManager, but
            // nothing asks it to load.
            if (level && loader == Loader::Relay) {
                auto* relay = w.CreateObject("Level Loader").AddComponent<OnLoadEvent>();
                relay->Response.AddEntry(levels, "LevelManager.LoadLevel",
                                         [this](engine::Handled& target, const TVariable&) {
                                             // `level` is read through the fixture when the event
                                             // fires, not when the scene is built.
                                             static_cast<LevelManager&>(target).LoadLevel(level);
                                         });
            } else if (level) {
                AddNotingListener(w, "Level Loader", *OnLoad,
                                  [levels, this] { levels->LoadLevel(level); });
            }
            rig = &w.CreateObject("Finish");
            rig->transform().SetPosition(kRigHome);
            // Sits 2 units in front of the rig and is not placed by itself, so its world position
            // shows whether the children came along: a rig at 250 puts it at 252.
            w.CreateObject("Final", rig).transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
            placer = w.CreateObject("Finish Placer").AddComponent<FinishPlacer>();
            placer->finishRig = engine::Ref<engine::GameObject>(rig);
            placer->markerName = markerName;
        });
    }
    glm::vec3 RigAt() const { return rig->transform().position(); }
    std::vector<std::string> Warnings() const { return LogTexts(engine::LogLevel::Warning); }

    // Null stands for a scene without a level. The value outlives a table row, so a row that wants
    // no level has to clear it.
    Level* level = nullptr;
    engine::GameObject* rig = nullptr;
    FinishPlacer* placer = nullptr;
};

TEST_F(FinishPlacerTest, TheRigMovesToTheMarkerAsSoonAsTheLevelIsThere) {
    const struct {
        const char* why;
        Loader loader;
        // The frame by whose end the rig stands on the marker. One physics step fewer has run by
        // then: none for the relay row, one for the listener row.
        std::uint64_t placedInFrame;
    } rows[] = {
        {"loaded by a relay before the placer: at OnLoad, before the first physics step",
         Loader::Relay, 1},
        {"loaded by a listener after the placer's hook: at OnLoadComplete", Loader::Listener, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        MakeLevel({0.0f, 0.0f, 0.0f}, [this](engine::GameObject& root) {
            Child(root, "Finish", {0.0f, 0.0f, 250.0f});
        });
        Load("Finish", row.loader);
        EXPECT_EQ(RigAt(), kRigParked) << "out of reach from its creation on";
        // For the relay row this is StepThrough(0), so the rig is checked before the first frame.
        // For the listener row it runs frame 1 and shows the rig still parked after it.
        StepThrough(row.placedInFrame - 1);
        EXPECT_EQ(RigAt(), kRigParked);
        StepThrough(row.placedInFrame);
        EXPECT_EQ(world().fixedStepCount(), row.placedInFrame - 1) << "physics steps so far";
        EXPECT_EQ(RigAt(), glm::vec3(0.0f, 0.0f, 250.0f));
        EXPECT_EQ(rig->FindChild("Final")->transform().position(), glm::vec3(0.0f, 0.0f, 252.0f))
            << "the rig moves whole";
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(FinishPlacerTest, AReloadedSceneNeverMeetsTheGateOnTheStartLine) {
    // The dog stands where the scene put the finish gate. A scene loaded mid-run takes a
    // physics step in its first frame, before the level (and so the marker) is there.
    MakeLevel({0.0f, 0.0f, 0.0f}, [this](engine::GameObject& root) {
        Child(root, "Finish", {0.0f, 0.0f, 250.0f});
    });
    // The builder writes this by reference, so building the scene again on the reload points it at
    // the new dog. It must outlive every run of the builder.
    EntryCounter* entries = nullptr;
    LoadRound(nullptr, [this, &entries](engine::World& w) {
        auto* levels = w.CreateObject("LevelManager").AddComponent<LevelManager>();
        auto* relay = w.CreateObject("Level Loader").AddComponent<OnLoadEvent>();
        relay->Response.AddEntry(levels, "LevelManager.LoadLevel",
                                 [this](engine::Handled& target, const TVariable&) {
                                     static_cast<LevelManager&>(target).LoadLevel(level);
                                 });
        engine::GameObject& dog = w.CreateObject("Player");
        dog.transform().SetPosition(kRigHome);
        dog.AddComponent<engine::BoxCollider>()->SetSize({1.0f, 1.0f, 4.0f});
        // Kinematic, so forces do not carry the dog away from the spot where the gate was
        // authored.
        dog.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        entries = dog.AddComponent<EntryCounter>();
        rig = &w.CreateObject("Finish");
        rig->transform().SetPosition(kRigHome);
        engine::GameObject& gate = w.CreateObject("Final", rig);
        auto* box = gate.AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        // With both boxes centred on kRigHome, the gate spans z 99.5 to 100.5 and the dog z 98 to
        // 102. They would overlap at the first physics step if the rig were not parked.
        box->SetSize({14.0f, 3.0f, 1.0f});
        placer = w.CreateObject("Finish Placer").AddComponent<FinishPlacer>();
        // markerName is left at its default here, so the test also relies on that default finding
        // a marker called "Finish".
        placer->finishRig = engine::Ref<engine::GameObject>(rig);
    });
    StepThrough(3);
    world().LoadScene(1);
    StepThrough(4);  // the reload completes at the end of frame 4
    const std::uint64_t steps = world().fixedStepCount();
    StepThrough(5);  // the new scene's first frame; its OnLoad comes at the end of it
    // Proves that the risky physics step really took place. Without it, zero entries could simply
    // mean that physics had not run yet.
    ASSERT_GT(world().fixedStepCount(), steps) << "a physics step before the level loads";
    StepThrough(20);
    EXPECT_EQ(entries->entries, 0);
    EXPECT_EQ(RigAt(), glm::vec3(0.0f, 0.0f, 250.0f));
}

TEST_F(FinishPlacerTest, TheMarkerIsFoundByNameAnywhereInTheLevel) {
    const struct {
        const char* why;
        std::string markerName;
        glm::vec3 origin;
        std::function<void(FinishPlacerTest&, engine::GameObject&)> build;
        glm::vec3 expected;
    } rows[] = {
        {"nested, at its world position",
         "Finish",
         {1.0f, 0.0f, 5.0f},
         [](FinishPlacerTest& t, engine::GameObject& root) {
             // Only positions are set, so the offsets add up: z 5 + 100 + 80 = 185, y 0.5, and x 1
             // from the level's origin.
             engine::GameObject& sections = t.Child(root, "Sections", {0.0f, 0.0f, 100.0f});
             t.Child(sections, "Finish", {0.0f, 0.5f, 80.0f});
         },
         {1.0f, 0.5f, 185.0f}},
        {"the first one depth first",
         "Finish",
         {0.0f, 0.0f, 0.0f},
         [](FinishPlacerTest& t, engine::GameObject& root) {
             // The nested marker lies at 10 + 1 = 11. A breadth-first search would meet the root's
             // own "Finish" first and give 300.
             engine::GameObject& a = t.Child(root, "A", {0.0f, 0.0f, 10.0f});
             t.Child(a, "Finish", {0.0f, 0.0f, 1.0f});
             t.Child(root, "Finish", {0.0f, 0.0f, 300.0f});
         },
         {0.0f, 0.0f, 11.0f}},
        {"a marker of another name",
         "End",
         {0.0f, 0.0f, 0.0f},
         [](FinishPlacerTest& t, engine::GameObject& root) {
             // A decoy under the usual name, placed first. Ending at 180 rather than 10 shows that
             // markerName decides.
             t.Child(root, "Finish", {0.0f, 0.0f, 10.0f});
             t.Child(root, "End", {0.0f, 0.0f, 180.0f});
         },
         {0.0f, 0.0f, 180.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        MakeLevel(row.origin, [&](engine::GameObject& root) { row.build(*this, root); });
        Load(row.markerName);
        StepThrough(2);
        EXPECT_EQ(RigAt(), row.expected);
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(FinishPlacerTest, WithoutAMarkerOrALevelTheRigStaysAndAWarningSaysWhy) {
    const struct {
        const char* why;
        bool withLevel;
        const char* warning;
    } rows[] = {
        {"a level without a marker", true,
         "The level \"Level 1\" has no \"Finish\" marker, so the finish stays where the "
         "scene put it"},
        {"no level loaded", false,
         "No level is loaded, so the finish stays where the scene put it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        // ElementsAre below accepts exactly one warning, so each row has to start with an empty
        // log.
        log.clear();
        // Drops the level of the row before. Otherwise the "no level loaded" row would load it
        // again.
        level = nullptr;
        if (row.withLevel) MakeLevel({0.0f, 0.0f, 0.0f}, nullptr);
        Load();
        // Runs past the frame in which the level would load, so the single expected warning also
        // shows that it is not repeated each frame.
        StepThrough(4);
        // The rig was parked at z 10100 during loading, so this checks that it was brought back,
        // not merely left alone.
        EXPECT_EQ(RigAt(), kRigHome);
        EXPECT_THAT(Warnings(), ElementsAre(row.warning));
    }
}

TEST_F(FinishPlacerTest, ALaterLoadPlacesTheRigAgain) {
    // A reset round loads a level again: the rig follows the new level's marker.
    MakeLevel({0.0f, 0.0f, 0.0f}, [this](engine::GameObject& root) {
        Child(root, "Finish", {0.0f, 0.0f, 200.0f});
    });
    Load();
    StepThrough(2);
    // Edits the template, not the level already in the scene. The rig therefore stays at 200
    // through frame 9 and reaches 320 once the reset loads the level anew.
    level->levelTemplate->FindChild("Finish")->transform().SetLocalPosition({0.0f, 0.0f, 320.0f});
    At(10, [this] { manager->ResetGame(); });
    StepThrough(9);
    EXPECT_EQ(RigAt(), glm::vec3(0.0f, 0.0f, 200.0f));
    StepThrough(10);  // OnReset, OnAwake and, at the end of the frame, OnLoad
    EXPECT_EQ(RigAt(), glm::vec3(0.0f, 0.0f, 320.0f));
}

TEST_F(FinishPlacerTest, ALevelsOwnTowerReplacesTheRigs) {
    // The finish sequence climbs whichever tower the level brings; the rig's own is hidden.
    const struct {
        const char* why;
        bool steps, confetti;  // what the level's "Tower" holds (no tower when both are false)
        bool adopted;
        const char* warning;
    } rows[] = {
        {"a tower with steps and confetti", true, true, true, nullptr},
        {"no tower: the rig's stands", false, false, false, nullptr},
        {"a tower without confetti", true, false, false,
         "The level's tower \"Tower\" has no Steps or no Confetti, so the rig's tower stays"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        log.clear();
        std::vector<engine::GameObject*> steps, bursts;
        MakeLevel({0.0f, 0.0f, 0.0f}, [&](engine::GameObject& root) {
            Child(root, "Finish", {0.0f, 0.0f, 250.0f});
            if (!row.steps && !row.confetti) return;
            engine::GameObject& tower =
                Child(*root.FindChild("Track"), "Tower", {0.0f, 0.0f, 250.0f});
            if (row.steps) {
                engine::GameObject& s = Child(tower, "Steps", {0.0f, 0.0f, 14.0f});
                // Three steps here against ten on the rig's tower, and two bursts against one, so
                // the list sizes alone tell which tower is in use.
                for (int i = 0; i < 3; ++i)
                    steps.push_back(
                        &Child(s, "Point " + std::to_string(i), {0.0f, i * 1.2f, 0.0f}));
            }
            if (row.confetti) {
                engine::GameObject& c = Child(tower, "Confetti", {0.0f, 0.0f, 12.0f});
                for (int i = 1; i < 3; ++i)
                    bursts.push_back(&Child(c, "Confetti " + std::to_string(i), {}));
            }
        });
        EndBehaviours* ends = nullptr;
        engine::GameObject* ownTower = nullptr;
        engine::GameObject* ownConfetti = nullptr;
        Load();
        // the rig's own tower and confetti, as the finish template has them
        ends = rig->AddComponent<EndBehaviours>();
        // Added after Load has built the scene but before the first step, so the placer finds them
        // when the level loads in frame 1.
        ownTower = &world().CreateObject("Tower", rig);
        ownConfetti = &world().CreateObject("Confetti", rig);
        for (int i = 0; i < 10; ++i)
            ends->pointPositions.emplace_back(
                &world().CreateObject("Point " + std::to_string(i), ownTower));
        ends->_conffetis.emplace_back(&world().CreateObject("Confetti 1", ownConfetti));
        placer->endBehaviours = engine::Ref<EndBehaviours>(ends);
        StepThrough(2);
        ASSERT_EQ(RigAt(), glm::vec3(0.0f, 0.0f, 250.0f));
        if (row.adopted) {
            // Asserted rather than expected, because the lines below index into both lists.
            ASSERT_EQ(ends->pointPositions.size(), 3u);
            ASSERT_EQ(ends->_conffetis.size(), 2u);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(ends->pointPositions[i]->name(), "Point " + std::to_string(i));
                // Both towers have a "Point 0" to "Point 2", so the name cannot tell them apart
                // and the parent has to.
                EXPECT_NE(ends->pointPositions[i]->parent(), ownTower) << "the level's step " << i;
            }
            EXPECT_EQ(ends->_conffetis[1]->name(), "Confetti 2");
            EXPECT_NE(ends->_conffetis[1]->parent(), ownConfetti);
        } else {
            // Adoption is all or nothing: a tower with steps but no confetti leaves both lists as
            // the rig had them, ten points and one burst.
            EXPECT_EQ(ends->pointPositions.size(), 10u);
            EXPECT_EQ(ends->pointPositions[0]->parent(), ownTower);
            EXPECT_EQ(ends->_conffetis.size(), 1u);
        }
        // The rig's own pieces are hidden exactly when the level's tower takes over, so two towers
        // do not stand at the finish together.
        EXPECT_EQ(ownTower->activeSelf(), !row.adopted);
        EXPECT_EQ(ownConfetti->activeSelf(), !row.adopted);
        if (row.warning) {
            EXPECT_THAT(Warnings(), ElementsAre(row.warning));
        } else {
            EXPECT_TRUE(Warnings().empty());
        }
    }
}

}  // namespace
}  // namespace game_ui_test
