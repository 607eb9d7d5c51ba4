// QuorMono: its nine subscriptions, the hooks they call, OnStart at enable during play, the
// per-frame hook chosen by the state, Win/Lose, LevelIndex and a scene without a manager.

#include "template/core/quor_mono.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs probes in a full round and checks them in two ways: the subscriber counts of the channels,
// and the journal, whose lines carry the frame and phase of each raise and hook call. Per-frame
// hooks are kept apart, in the probe's own perFrame list.
class QuorMonoTest : public RoundTest {
protected:
    /// The response-list subscriber counts of the ten channels, in field order: the plain
    /// list, and for the two payload channels the payload list after a slash.
    std::vector<std::string> SubscriberCounts() const {
        std::vector<std::string> out;
        for (GameEvent* c : channels) {
            std::string n = std::to_string(c->Methods.ListenerCount());
            // The cast gives null for a plain channel, which then reports one number. A payload
            // channel has a second list, so a probe on OnLoad shows as "OnLoad 0/1": nobody on the
            // plain list, one on the payload list.
            if (auto* g = dynamic_cast<GameEventGeneric*>(c)) {
                n += "/" + std::to_string(g->GenericMethod.ListenerCount());
            }
            out.push_back(c->name() + " " + n);
        }
        return out;
    }
    // Describes a round with exactly one enabled QuorMono; a second one would turn each 1 into a
    // 2. The order has to follow that of channels, since whole vectors are compared.
    const std::vector<std::string> kSubscribed = {
        "OnVideo 0", "OnAwake 1", "OnLoad 0/1", "OnLoadComplete 0/1", "OnStart 1", "OnPlay 1",
        "OnWin 1",   "OnLose 1",  "OnEnd 1",    "OnReset 1"};
    // Expected while the manager is still running, so the counts above come from the probe alone.
    const std::vector<std::string> kUnsubscribed = {
        "OnVideo 0", "OnAwake 0", "OnLoad 0/0", "OnLoadComplete 0/0", "OnStart 0", "OnPlay 0",
        "OnWin 0",   "OnLose 0",  "OnEnd 0",    "OnReset 0"};
};

TEST_F(QuorMonoTest, SubscribesToNineChannelsAndEachRaiseCallsItsHook) {
    ProbeMono* probe = nullptr;
    LoadRound([&](engine::World& w) { probe = AddProbe(w); });
    // No frame has run yet, so the subscriptions are made while the scene loads, in time for the
    // OnAwake raised at the start of frame 1.
    EXPECT_EQ(SubscriberCounts(), kSubscribed);
    EXPECT_EQ(probe->Manager(), manager.Get());
    EXPECT_EQ(probe->Data(), data);

    // Raised by hand, outside any frame, to see each hook alone. The payload channels'
    // parameterless raise does not reach the load hooks.
    const TVariable level("Level", VariableType::Int, std::int32_t{3});
    struct Case {
        const char* reason;
        std::function<void()> raise;
        // Expected hook calls without the frame and phase in front. An empty list means the raise
        // must not reach the probe at all.
        std::vector<std::string> hooks;
    };
    const Case cases[] = {
        {"OnVideo answers nobody", [&] { OnVideo->Raise(); }, {}},
        {"OnAwake", [&] { OnAwake->Raise(); }, {"probe.OnAwake"}},
        {"OnLoad with a payload", [&] { OnLoad->Raise(level); }, {"probe.OnLoad Level=3"}},
        {"OnLoad without one", [&] { OnLoad->Raise(); }, {}},
        {"OnLoadComplete with a payload",
         [&] { OnLoadComplete->Raise(level); },
         {"probe.OnLoadComplete Level=3"}},
        {"OnLoadComplete without one", [&] { OnLoadComplete->Raise(); }, {}},
        {"OnStart", [&] { OnStart->Raise(); }, {"probe.OnStart"}},
        {"OnPlay", [&] { OnPlay->Raise(); }, {"probe.OnPlay"}},
        {"OnWin", [&] { OnWin->Raise(); }, {"probe.OnWin"}},
        {"OnLose", [&] { OnLose->Raise(); }, {"probe.OnLose"}},
        {"OnEnd", [&] { OnEnd->Raise(); }, {"probe.OnEnd"}},
        {"OnReset", [&] { OnReset->Raise(); }, {"probe.OnReset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        journal.clear();
        c.raise();
        std::vector<std::string> hooks;
        // Cuts each line after its first ": ", so "1 start: probe.OnAwake" becomes "probe.OnAwake"
        // and the cases need not name a frame or phase.
        for (const std::string& line : JournalOf("probe."))
            hooks.push_back(line.substr(line.find(": ") + 2));
        EXPECT_EQ(hooks, c.hooks);
    }
}

TEST_F(QuorMonoTest, AComponentPresentAtTheStartHearsTheWholeSequenceAndIsCalledBeforeListeners) {
    LoadRound([&](engine::World& w) {
        // A listener enabled before the probe still answers after it.
        AddNotingListener(w, "listener", *OnAwake);
        AddProbe(w);
    });
    StepThrough(3);
    // OnStart comes at the end of frame 3, which is why the other tests call PlayGame in frame 4
    // at the earliest.
    EXPECT_THAT(JournalOf("probe."),
                ElementsAre("1 start: probe.OnAwake", "1 end of frame: probe.OnLoad Level=1",
                            "2 end of frame: probe.OnLoadComplete Level=1",
                            "3 end of frame: probe.OnStart"));
    // Has to be an ASSERT, because begin() + 3 below is undefined on a shorter journal.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_THAT(
        std::vector<std::string>(journal.begin(), journal.begin() + 3),
        ElementsAre("1 start: raise OnAwake", "1 start: probe.OnAwake", "1 start: listener"));
}

TEST_F(QuorMonoTest, EnabledDuringPlayItGetsOnStartAtOnceBeforeAnyPerFrameHook) {
    ProbeMono* late = nullptr;
    ProbeMono* again = nullptr;
    LoadRound(nullptr, [&](engine::World& w) {
        late = AddProbe(w, "late");
        late->gameObject().SetActive(false);  // first created when activated
        again = AddProbe(w, "again");
    });
    // At runs its action in the update phase of the given frame, as the "6 update" entries below
    // show.
    At(4, [&] { manager->PlayGame(); });
    At(6, [&] {
        // The round is in play from frame 4, so this first activation in frame 6 comes after every
        // opening channel was raised. OnStart can only reach the component through its own enable
        // step.
        late->gameObject().SetActive(true);
        again->SetEnabled(false);
        again->SetEnabled(true);
    });
    StepThrough(8);

    EXPECT_THAT(JournalOf("late."), ElementsAre("6 update: late.OnStart"))
        << "none of the round's earlier channels";
    // The first per-frame hook comes in frame 7. In frame 6 the component is only enabled and gets
    // OnStart.
    EXPECT_THAT(late->perFrame, ElementsAre(std::pair<std::uint64_t, std::string>{7, "play"},
                                            std::pair<std::uint64_t, std::string>{8, "play"}));
    // The first call comes from the channel in the normal sequence, the second from being enabled
    // again during play. A component may thus get OnStart more than once in a round.
    EXPECT_THAT(JournalOf("again.OnStart"),
                ElementsAre("3 end of frame: again.OnStart", "6 update: again.OnStart"));
}

TEST_F(QuorMonoTest, ExactlyOnePerFrameHookEachFrameChosenByTheState) {
    ProbeMono* probe = nullptr;
    LoadRound(nullptr, [&](engine::World& w) { probe = AddProbe(w); });
    At(4, [&] { manager->PlayGame(); });
    At(7, [&] { OnWin->Raise(); });
    At(9, [&] { manager->ResetGame(); });
    At(10, [&] { manager->PlayGame(); });
    At(11, [&] { OnLose->Raise(); });
    StepThrough(12);

    std::string seen;
    // Any hook other than "play" counts as S. The expected text has S in the Win and Lose frames
    // too, so the start hook serves every state here except Play.
    for (const auto& [frame, hook] : probe->perFrame) seen += hook == "play" ? 'P' : 'S';
    // Frames 1 to 12: Start until play in 4; Win from 7; Start again after the reset in 9;
    // Play in 10; Lose from 11.
    EXPECT_EQ(seen, "SSSPPPSSSPSS");
    ASSERT_EQ(probe->perFrame.size(), 12u);
    EXPECT_EQ(probe->perFrame.front().first, 1u);
    EXPECT_EQ(probe->perFrame.back().first, 12u);
}

/// Runs one action in its per-frame step of one frame.
class OnFrame : public engine::Component {
public:
    // Both fields must be set before their frame comes, since calling an empty std::function
    // throws std::bad_function_call.
    std::uint64_t frame = 0;
    std::function<void()> action;

protected:
    void Update() override {
        // Tests for equality, so the action runs in that one frame and is not repeated in later
        // ones.
        if (world().frameCount() == frame) action();
    }
};

TEST_F(QuorMonoTest, EachPerFrameStepTestsTheStateAtTheMomentItRuns) {
    ProbeMono* first = nullptr;
    ProbeMono* last = nullptr;
    // Creation order, which is per-frame order: first, the changer, last.
    LoadRound([&](engine::World& w) { first = AddProbe(w, "first"); },
              [&](engine::World& w) {
                  auto* changer = w.CreateObject("Changer").AddComponent<OnFrame>();
                  changer->frame = 5;
                  changer->action = [&] { manager->PlayGame(); };
                  last = AddProbe(w, "last");
              });
    StepThrough(6);
    using Seen = std::pair<std::uint64_t, std::string>;
    // perFrame gains one entry per frame from frame 1, so index 4 is frame 5. The first probe
    // steps before the change and still sees the start state; the last one steps after it and
    // already sees play. The first catches up in frame 6.
    EXPECT_EQ(first->perFrame[4], (Seen{5, "start"}));
    EXPECT_EQ(last->perFrame[4], (Seen{5, "play"}));
    EXPECT_EQ(first->perFrame[5], (Seen{6, "play"}));
}

TEST_F(QuorMonoTest, DisabledItHearsNothingAndEnabledAgainItHearsEachRaiseOnce) {
    ProbeMono* probe = nullptr;
    LoadRound([&](engine::World& w) { probe = AddProbe(w); });
    StepThrough(3);

    probe->SetEnabled(false);
    EXPECT_EQ(SubscriberCounts(), kUnsubscribed);
    journal.clear();
    OnPlay->Raise();
    // Runs two more frames, 4 and 5, unlike StepThrough, which takes the number of the last frame
    // to run. That is why the raises at the end carry a 5.
    Step(2);
    EXPECT_THAT(JournalOf("probe."), IsEmpty());
    EXPECT_EQ(probe->perFrame.back().first, 3u) << "no per-frame hooks while disabled";

    // With the enable after the loop this makes three enables against two disables. If disabling
    // left a subscription behind, the counts would climb past 1 and one raise would call the hook
    // several times.
    for (int i = 0; i < 2; ++i) {
        probe->SetEnabled(true);
        probe->SetEnabled(false);
    }
    probe->SetEnabled(true);
    EXPECT_EQ(SubscriberCounts(), kSubscribed);
    OnPlay->Raise();
    OnLoad->Raise(TVariable("Level", VariableType::Int, std::int32_t{2}));
    EXPECT_THAT(JournalOf("probe."),
                ElementsAre("5 scene load: probe.OnPlay", "5 scene load: probe.OnLoad Level=2"));
}

TEST_F(QuorMonoTest, WinAndLoseRaiseTheirChannelsEvenWhenTheStateIsAlreadyThere) {
    ProbeMono* probe = nullptr;
    LoadRound(nullptr, [&](engine::World& w) { probe = AddProbe(w); });
    At(4, [&] { manager->PlayGame(); });
    At(5, [&] {
        EXPECT_EQ(probe->Level(), 1);
        // The win has already moved the stored level from 1 to 2 when CallWin returns, so the next
        // read gives the new level within the same frame.
        probe->CallWin();
        EXPECT_EQ(probe->Level(), 2) << "LevelIndex reads the record afresh";
    });
    At(6, [&] { probe->CallWin(); });
    At(7, [&] { probe->CallLose(); });
    StepThrough(90);

    EXPECT_THAT(JournalOf("raise OnWin"),
                ElementsAre("5 update: raise OnWin", "6 update: raise OnWin"));
    EXPECT_THAT(JournalOf("raise OnLose"), ElementsAre("7 update: raise OnLose"));
    // Each accepted result leads to OnEnd 72 frames later: the win in frame 5 gives 77 and the
    // loss in frame 7 gives 79. The second win in frame 6 would have given 78, which must not
    // appear.
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(77u, 79u))
        << "the manager ignores the second win, not the loss";
    // Level 2 also shows that neither the ignored win nor the loss moved the level on.
    EXPECT_EQ(Stored(), LevelRecordText(2));
}

TEST_F(QuorMonoTest, WinAndLoseDoNothingWithoutTheirChannels) {
    ProbeMono* probe = nullptr;
    LoadRound(nullptr, [&](engine::World& w) { probe = AddProbe(w); });
    // Cleared after the probe has subscribed, so Win and Lose must look the channels up on the
    // manager at the moment they are called.
    manager->OnWin = nullptr;
    manager->OnLose = nullptr;
    journal.clear();
    probe->CallWin();
    probe->CallLose();
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(QuorMonoTest, LevelIndexWithoutAnIntLevelIsAnInvalidCast) {
    // Stored before the round is loaded, so that the round starts from a valid record that has no
    // Level.
    ASSERT_TRUE(prefs.Set(kSaveKey, R"({"saves":[]})").ok());
    ProbeMono* probe = nullptr;
    LoadRound([&](engine::World& w) { probe = AddProbe(w); });
    Step();
    // Neither result of a failed lookup, the bool false or nothing, is accepted as an int, so a
    // missing level throws instead of reading as 0.
    EXPECT_THROW((void)probe->Level(), engine::InvalidCastException);
    EXPECT_THAT(Errors(), ::testing::Contains("Couldn't find the save name Level"));
}

TEST_F(QuorMonoTest, WithoutAGameManagerItLogsAndKeepsRunning) {
    ProbeMono* probe = nullptr;
    // LoadScene builds only what the lambda adds, so there is no manager to find. The probe is set
    // up by hand here, including its note.
    LoadScene([&](engine::World& w) {
        probe = w.CreateObject("Lonely").AddComponent<ProbeMono>();
        probe->note = Noter();
    });
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], ::testing::HasSubstr("GameManager"));
    Step(3);
    probe->SetEnabled(false);
    probe->SetEnabled(true);
    // Three frames ran before the disable and none after it, so the hooks went on without a
    // manager to give a state.
    EXPECT_EQ(probe->perFrame.size(), 3u);
    EXPECT_FALSE(probe->IsPlaying());
    EXPECT_EQ(Errors().size(), 2u) << "once per enable";
}

TEST_F(QuorMonoTest, AReloadedSceneSubscribesAfreshWithoutLeftovers) {
    // This builder runs again for the reload and makes a second probe. A pointer taken from the
    // first run would be left pointing at a destroyed component.
    LoadRound([&](engine::World& w) { AddProbe(w); });
    // The load waits for the end of frame 5. When StepThrough(5) returns, the new probe has
    // subscribed but has not had a frame yet.
    At(5, [&] { world().LoadScene(1); });
    StepThrough(5);
    // The channels outlive the scene, so a subscription left by the old probe would show here as a
    // 2.
    EXPECT_EQ(SubscriberCounts(), kSubscribed) << "the old scene's probe unsubscribed";
    EXPECT_EQ(OnWin->ListenerCount(), 1u);
    EXPECT_EQ(OnWin->listeners.size(), 1u);

    journal.clear();
    StepThrough(9);
    // The same sequence as in a first load, moved by five frames: 1, 1, 2, 3 becomes 6, 6, 7, 8.
    EXPECT_THAT(JournalOf("probe."),
                ElementsAre("6 start: probe.OnAwake", "6 end of frame: probe.OnLoad Level=1",
                            "7 end of frame: probe.OnLoadComplete Level=1",
                            "8 end of frame: probe.OnStart"));
}

}  // namespace
}  // namespace template_test
