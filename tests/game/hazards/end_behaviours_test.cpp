// The finish: the result table for P = 4 markers at y 0, 1, 2, 3 and three confetti.

#include "hazards/hazard_rig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "game/hazards/rise_ticker.h"
#include "template/core/quor_mono.h"
#include "template/events/game_event.h"

namespace game_test {
namespace {

// One row of the finish table. The rows run in order on one rig, so whatever a row leaves behind
// has to be undone at the head of the loop.
struct FinishCase {
    int bones;
    float y;
    int frames;    // the rise: 0.5 s or 2 s
    int confetti;  // active entry, -1 none
    bool played;   // its particle system started
    const char* why;
};

/// Counts the round's outcomes through the lifecycle hooks, as the game's listeners hear them.
class OutcomeProbe : public QuorMono {
public:
    int wins = 0;
    int losses = 0;

protected:
    void OnWin() override { ++wins; }
    void OnLose() override { ++losses; }
};

class FinishTest : public HazardRigTest {
protected:
    // The base class has already built the world and the finish rig, so this only adds the two
    // outcome events and a listener that counts them.
    FinishTest() {
        auto* gm = Quorrin::Managers::GameManager::Instance();
        gm->OnWin = &world->CreateAsset<GameEvent>("test/OnWin");
        gm->OnLose = &world->CreateAsset<GameEvent>("test/OnLose");
        probe = world->CreateObject("Probe").AddComponent<OutcomeProbe>();
    }
    OutcomeProbe* probe = nullptr;
};

// Calls EndPlayerMovement directly, without the finish contact and its 0.6 s wait, so the frame
// counts start at the rise itself: 30 frames are 0.5 s and 120 are 2 s.
TEST_F(FinishTest, BonesChooseThePointTheOutcomeAndTheConfetti) {
    const FinishCase cases[] = {
        {0, 0.0f, 30, -1, false, "no bone: point 0, lose"},
        {-2, 0.0f, 30, -1, false, "a count below 0 is 0"},
        {1, 1.0f, 120, 0, true, "one bone: point 1, confetti 0 played"},
        {3, 3.0f, 120, 2, true, "P - 1: point P - 1, confetti P - 2 played"},
        {4, 3.0f, 120, 2, false, "P: the last point, the last confetti only switched on"},
        {9, 3.0f, 120, 2, false, "P + 5: as P"},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The row with 4 bones expects confetti 2 on but not emitting, right after the row with 3
        // bones has played it, so the system is stopped as well as switched off.
        for (auto* e : confetti) {
            e->SetActive(false);
            e->GetComponent<engine::ParticleSystem>()->Stop();
        }
        endPlayer->SetActive(true);
        // Starts below point 0 and away from the markers' x 0 and z 50, so the checks below show
        // that the rise changes y alone.
        endPlayer->transform().SetPosition({1.0f, -4.0f, 60.0f});
        probe->wins = probe->losses = 0;
        rig.damage->boneCount = c.bones;
        eb->EndPlayerMovement();
        // Stops one frame short of the end: an outcome raised at the start or on the way would
        // already be counted here.
        Step(c.frames - 1);
        EXPECT_EQ(probe->wins + probe->losses, 0) << "decided when the rise ends";
        Step();
        EXPECT_FLOAT_EQ(Pos(endPlayer).y, c.y);
        EXPECT_FLOAT_EQ(Pos(endPlayer).x, 1.0f);
        EXPECT_FLOAT_EQ(Pos(endPlayer).z, 60.0f);
        EXPECT_EQ(probe->wins, c.bones > 0 ? 1 : 0);
        EXPECT_EQ(probe->losses, c.bones > 0 ? 0 : 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(confetti[static_cast<std::size_t>(i)]->activeSelf(), i == c.confetti) << i;
        }
        // A row with -1 has no confetti to ask, and the cast would turn -1 into a huge index.
        if (c.confetti >= 0) {
            EXPECT_EQ(confetti[static_cast<std::size_t>(c.confetti)]
                          ->GetComponent<engine::ParticleSystem>()
                          ->IsEmitting(),
                      c.played);
        }
    }
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The tower's ticks: one per marker the rising figure passes, none for the marker it starts
// on, none while it stands still.
TEST_F(FinishTest, TheRisingFigureTicksOncePerMarkerItPasses) {
    endPlayer->SetActive(true);
    endPlayer->transform().SetPosition({0.0f, 0.0f, 60.0f});  // on point 0
    auto* ticker = eb->gameObject().AddComponent<RiseTicker>();
    std::vector<std::string> heard;
    // The observer holds a reference to the local list, so it is taken off again before the test
    // returns; the mixer belongs to the world, which outlives this body.
    engine::AudioSystem::Of(*world).mixer().SetPlayObserver(
        [&](std::string_view name) { heard.emplace_back(name); });
    Step();
    EXPECT_EQ(ticker->ticked(), 0) << "the marker it starts on";
    rig.damage->boneCount = 3;  // rises to point 3 over 2 s
    eb->EndPlayerMovement();
    int firstTickFrame = -1;
    // 150 frames cover the 120 of the rise and leave 30 in which an extra tick would show.
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        if (firstTickFrame < 0 && ticker->ticked() > 0) firstTickFrame = frame;
    }
    EXPECT_EQ(ticker->ticked(), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "tick"), 3);
    EXPECT_GT(firstTickFrame, 10) << "a tick as the figure reaches the marker, not at the start";
    Step(30);
    EXPECT_EQ(ticker->ticked(), 3) << "standing still";
    engine::AudioSystem::Of(*world).mixer().SetPlayObserver(nullptr);
}

}  // namespace
}  // namespace game_test
