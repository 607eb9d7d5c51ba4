// The relay components: each one-phase relay answers its own channel only, before the
// channel's GameEventListener components; the start relay also answers at enable during
// play; the load relays and AllTemplateEventsListener pass each raise's payload on; nothing
// ever reaches OnVideoEvent or ResponseVideo; an instantiated relay answers on the copy.

#include "template/events/relays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/template/template_fixture.h"

namespace template_utility_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Quorrin::EventUtilities;
using Quorrin::Utility::AllTemplateEventsListener;
using template_test::PayloadText;

class RelaysTest : public template_test::RoundTest {
protected:
    /// A relay on a new object whose Response notes `name` (with the payload, for the load
    /// relays) in the journal.
    template <class Relay>
    Relay* AddRelay(engine::World& w, const std::string& name) {
        // The type of Response picks the Hook overload: a plain list notes the name alone, a
        // TVariable list adds the payload.
        auto* relay = w.CreateObject(name).AddComponent<Relay>();
        Hook(relay->Response, relay, name);
        return relay;
    }

    /// AllTemplateEventsListener with every list noting "All.<list>".
    AllTemplateEventsListener* AddAll(engine::World& w) {
        // Every list gets an entry, ResponseVideo included, so a call that should not come would
        // show up in the journal and not pass unnoticed.
        auto* all = w.CreateObject("All").AddComponent<AllTemplateEventsListener>();
        Hook(all->ResponseVideo, all, "All.ResponseVideo");
        Hook(all->ResponseAwake, all, "All.ResponseAwake");
        Hook(all->ResponseLoad, all, "All.ResponseLoad");
        Hook(all->ResponseLoadComplete, all, "All.ResponseLoadComplete");
        Hook(all->ResponseStart, all, "All.ResponseStart");
        Hook(all->ResponsePlay, all, "All.ResponsePlay");
        Hook(all->ResponseWin, all, "All.ResponseWin");
        Hook(all->ResponseLose, all, "All.ResponseLose");
        Hook(all->ResponseEnd, all, "All.ResponseEnd");
        Hook(all->ResponseReset, all, "All.ResponseReset");
        return all;
    }

    void Hook(engine::ResponseList<>& list, engine::Handled* target, const std::string& name) {
        // The name is captured by value because the entry outlives this call. The target passed in
        // is ignored, since the note goes to the fixture's journal whichever object answers.
        list.AddEntry(target, name, [this, name](engine::Handled&) { Note(name); });
    }
    void Hook(engine::ResponseList<TVariable>& list, engine::Handled* target,
              const std::string& name) {
        // A Float payload "Coins" of 2.5 on the list named "OnLoadEvent" is noted as "OnLoadEvent
        // Coins=2.5".
        list.AddEntry(target, name, [this, name](engine::Handled&, const TVariable& v) {
            Note(name + " " + PayloadText(v));
        });
    }

    /// The journal without the raise observer's lines.
    std::vector<std::string> Answers() const {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            // Raise lines are recognised by the text ": raise ", so a hook name must not begin
            // with "raise ".
            if (line.find(": raise ") == std::string::npos) out.push_back(line);
        }
        return out;
    }
    /// The same without the frame and phase.
    std::vector<std::string> AnswerNames() const {
        std::vector<std::string> out;
        // Cuts after the first ": ", so "5 update: OnWinEvent" becomes "OnWinEvent". Each line
        // must contain that separator.
        for (const std::string& line : Answers()) out.push_back(line.substr(line.find(": ") + 2));
        return out;
    }
};

TEST_F(RelaysTest, ARelayAnswersARaiseBeforeTheChannelsListeners) {
    // The listener is created first, so creation order would favour it.
    LoadRound([&](engine::World& w) { AddNotingListener(w, "OnWin listener", *OnWin); },
              [&](engine::World& w) { AddRelay<OnWinEvent>(w, "OnWinEvent"); });
    // Both answers fall in the same phase of frame 5, so only their order in the journal tells the
    // relay from the listener.
    At(5, [&] { OnWin->Raise(); });
    StepThrough(5);
    EXPECT_THAT(Answers(), ElementsAre("5 update: OnWinEvent", "5 update: OnWin listener"));
}

TEST_F(RelaysTest, EachRelayAnswersItsOwnChannelOnly) {
    // The single relays are added before the combined listener, and the expected answers below
    // keep that order: first "OnWinEvent", then "All.ResponseWin".
    LoadRound(nullptr, [&](engine::World& w) {
        AddRelay<OnVideoEvent>(w, "OnVideoEvent");
        AddRelay<OnAwakeEvent>(w, "OnAwakeEvent");
        AddRelay<OnLoadEvent>(w, "OnLoadEvent");
        AddRelay<OnLoadCompleteEvent>(w, "OnLoadCompleteEvent");
        AddRelay<OnStartEvent>(w, "OnStartEvent");
        AddRelay<OnPlayEvent>(w, "OnPlayEvent");
        AddRelay<OnWinEvent>(w, "OnWinEvent");
        AddRelay<OnLoseEvent>(w, "OnLoseEvent");
        AddRelay<OnEndEvent>(w, "OnEndEvent");
        AddRelay<OnResetEvent>(w, "OnResetEvent");
        AddAll(w);
    });
    // Raised by hand before the first frame, to see each channel alone.
    const TVariable coins("Coins", VariableType::Float, 2.5f);
    struct Case {
        const char* reason;
        std::function<void()> raise;
        std::vector<std::string> answers;
    };
    // Each case lists the complete answer to one raise, so an answer from a foreign relay fails it
    // as surely as a missing one. The load channels appear twice because a raise without a payload
    // must not reach the hooks that expect one, and the video case expects silence although a
    // relay and a list are both hooked for it.
    const Case cases[] = {
        {"OnVideo reaches nobody", [&] { OnVideo->Raise(); }, {}},
        {"OnAwake", [&] { OnAwake->Raise(); }, {"OnAwakeEvent", "All.ResponseAwake"}},
        {"OnLoad passes its payload on",
         [&] { OnLoad->Raise(coins); },
         {"OnLoadEvent Coins=2.5", "All.ResponseLoad Coins=2.5"}},
        {"OnLoad without a payload reaches no load hook", [&] { OnLoad->Raise(); }, {}},
        {"OnLoadComplete passes its payload on",
         [&] { OnLoadComplete->Raise(coins); },
         {"OnLoadCompleteEvent Coins=2.5", "All.ResponseLoadComplete Coins=2.5"}},
        {"OnLoadComplete without a payload reaches no load hook",
         [&] { OnLoadComplete->Raise(); },
         {}},
        {"OnStart", [&] { OnStart->Raise(); }, {"OnStartEvent", "All.ResponseStart"}},
        {"OnPlay", [&] { OnPlay->Raise(); }, {"OnPlayEvent", "All.ResponsePlay"}},
        {"OnWin", [&] { OnWin->Raise(); }, {"OnWinEvent", "All.ResponseWin"}},
        {"OnLose", [&] { OnLose->Raise(); }, {"OnLoseEvent", "All.ResponseLose"}},
        {"OnEnd", [&] { OnEnd->Raise(); }, {"OnEndEvent", "All.ResponseEnd"}},
        {"OnReset", [&] { OnReset->Raise(); }, {"OnResetEvent", "All.ResponseReset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Leaves only the answers to this one raise, whatever the scene load or the previous case
        // noted.
        journal.clear();
        c.raise();
        EXPECT_EQ(AnswerNames(), c.answers);
    }

    // Disabled, no relay answers anything.
    for (const char* name :
         {"OnVideoEvent", "OnAwakeEvent", "OnLoadEvent", "OnLoadCompleteEvent", "OnStartEvent",
          "OnPlayEvent", "OnWinEvent", "OnLoseEvent", "OnEndEvent", "OnResetEvent", "All"}) {
        // The names are those given to the objects in AddRelay and AddAll; a mistyped one would
        // make FindByName return null here.
        world().FindByName(name)->SetActive(false);
    }
    journal.clear();
    // Repeats every raise without clearing in between, so a single answer from any of them fails
    // the check.
    for (const Case& c : cases) c.raise();
    EXPECT_THAT(Answers(), IsEmpty());
}

// The start relay has two ways to answer: a raise of OnStart while it is enabled, and its own
// enabling while the game is in play. The three relays separate these: "present" is enabled all
// along, "early" is enabled after the first OnStart but before play, and "late" only during play.
TEST_F(RelaysTest, AStartRelayEnabledDuringPlayAnswersAtOnceAndAtTheNextOnStart) {
    OnStartEvent* early = nullptr;
    OnStartEvent* late = nullptr;
    LoadRound(nullptr, [&](engine::World& w) {
        AddRelay<OnStartEvent>(w, "present");
        early = AddRelay<OnStartEvent>(w, "early");
        // Switched off inside the builder, before anything is enabled, so this relay misses the
        // OnStart at the end of frame 3.
        early->gameObject().SetActive(false);
        late = AddRelay<OnStartEvent>(w, "late");
        late->gameObject().SetActive(false);
    });
    At(4, [&] { early->gameObject().SetActive(true); });  // not in play yet: no answer
    At(5, [&] { manager->PlayGame(); });
    At(6, [&] { late->gameObject().SetActive(true); });
    // All three relays are enabled by now, and each answers this raise once. For "late" it comes
    // on top of the answer it gave at enable in frame 6.
    At(8, [&] { OnStart->Raise(); });
    At(9, [&] { late->gameObject().SetActive(false); });
    // Enabling a second time during play answers again, so the answer at enable is not limited to
    // once per relay.
    At(10, [&] { late->gameObject().SetActive(true); });
    StepThrough(11);
    // Frame 4 has no entry: "early" was enabled before PlayGame in frame 5 and so stayed silent
    // until the raise in frame 8.
    EXPECT_THAT(Answers(),
                ElementsAre("3 end of frame: present", "6 update: late", "8 update: present",
                            "8 update: early", "8 update: late", "10 update: late"));
}

TEST_F(RelaysTest, AllTemplateEventsListenerFollowsAWholeRoundWithEachRaisesPayload) {
    LoadRound(nullptr, [&](engine::World& w) {
        AddAll(w);
        AddRelay<OnVideoEvent>(w, "OnVideoEvent");
    });
    At(5, [&] { manager->PlayGame(); });
    // OnEnd is noted in frame 78, which is 72 frames after the win; 72 frames in 1.2 s means 60
    // frames per second.
    At(6, [&] { OnWin->Raise(); });  // WinListener advances "Level" to 2; OnEnd 1.2 s later
    // Placed after the OnEnd of frame 78, so the reset starts from a finished round.
    At(80, [&] { manager->ResetGame(); });
    // Raised when the second start sequence is over. Nothing may follow "82 end of frame" in the
    // expected list, although the relay and ResponseVideo are both hooked.
    At(83, [&] { OnVideo->Raise(); });
    StepThrough(84);
    // Both start sequences have the same spacing: load, load complete and start come at the ends
    // of three frames in a row, 1 to 3 at first and 80 to 82 after the reset. The payload shows
    // the win in between, Level=1 before it and Level=2 after.
    EXPECT_THAT(
        Answers(),
        ElementsAre("1 start: All.ResponseAwake", "1 end of frame: All.ResponseLoad Level=1",
                    "2 end of frame: All.ResponseLoadComplete Level=1",
                    "3 end of frame: All.ResponseStart", "5 update: All.ResponsePlay",
                    "6 update: All.ResponseWin", "78 routines: All.ResponseEnd",
                    "80 update: All.ResponseReset", "80 update: All.ResponseAwake",
                    "80 end of frame: All.ResponseLoad Level=2",
                    "81 end of frame: All.ResponseLoadComplete Level=2",
                    "82 end of frame: All.ResponseStart"));
}

/// Counts the calls that reach it, by list name.
class Counter : public engine::Component {
public:
    Counter() { takesFrameSteps_ = false; }
    // An entry appears only when a list is first called, starting from zero. A list that was never
    // called is therefore missing from the map and not stored as 0, which lets the checks compare
    // whole maps.
    std::map<std::string, int> hits;
};

TEST_F(RelaysTest, AnInstantiatedRelayAnswersOnTheCopy) {
    LoadRound();
    engine::GameObject& prefab = world().CreateTemplate("Relay Prefab");
    // This pointer stays with the template's own counter. The last check reads it to prove that no
    // call landed there.
    auto* counter = prefab.AddComponent<Counter>();
    auto* win = prefab.AddComponent<OnWinEvent>();
    auto* load = prefab.AddComponent<OnLoadEvent>();
    auto* loadComplete = prefab.AddComponent<OnLoadCompleteEvent>();
    auto* all = prefab.AddComponent<AllTemplateEventsListener>();

    // Filled by the two helpers below as they hook each list, so the expected result covers
    // exactly the lists that were hooked.
    std::vector<std::string> names;
    auto count = [&](engine::ResponseList<>& list, const std::string& name) {
        names.push_back(name);
        // Counts on the target passed in and not on the captured counter. In the copy the entry
        // must point to the copy's Counter; going through the captured pointer would count on the
        // template and hide a wrong target. The cast holds because the entry is added for a
        // Counter.
        list.AddEntry(counter, name, [name](engine::Handled& target) {
            ++static_cast<Counter&>(target).hits[name];
        });
    };
    // Does the same for the lists that carry a payload, whose value does not matter here.
    auto countPayload = [&](engine::ResponseList<TVariable>& list, const std::string& name) {
        names.push_back(name);
        list.AddEntry(counter, name, [name](engine::Handled& target, const TVariable&) {
            ++static_cast<Counter&>(target).hits[name];
        });
    };
    // Every list needs a name of its own. "OnLoadEvent" and "Load" keep the single relay apart
    // from the combined listener, and two lists sharing a name would merge their counts.
    count(win->Response, "OnWinEvent");
    countPayload(load->Response, "OnLoadEvent");
    countPayload(loadComplete->Response, "OnLoadCompleteEvent");
    count(all->ResponseVideo, "Video");
    count(all->ResponseAwake, "Awake");
    countPayload(all->ResponseLoad, "Load");
    countPayload(all->ResponseLoadComplete, "LoadComplete");
    count(all->ResponseStart, "Start");
    count(all->ResponsePlay, "Play");
    count(all->ResponseWin, "Win");
    count(all->ResponseLose, "Lose");
    count(all->ResponseEnd, "End");
    count(all->ResponseReset, "Reset");

    // Made only after all entries are in place, because the copy takes the response lists as they
    // stand at this moment.
    engine::GameObject& copy = world().Instantiate(prefab);
    const TVariable level("Level", VariableType::Int, std::int32_t{4});
    auto* copyAll = copy.GetComponent<AllTemplateEventsListener>();
    // The lists are invoked directly and not through their channels, because a raise of OnVideo
    // reaches no list and ResponseVideo could not be tested that way.
    copy.GetComponent<OnWinEvent>()->Response.Invoke();
    copy.GetComponent<OnLoadEvent>()->Response.Invoke(level);
    copy.GetComponent<OnLoadCompleteEvent>()->Response.Invoke(level);
    copyAll->ResponseVideo.Invoke();
    copyAll->ResponseAwake.Invoke();
    copyAll->ResponseLoad.Invoke(level);
    copyAll->ResponseLoadComplete.Invoke(level);
    copyAll->ResponseStart.Invoke();
    copyAll->ResponsePlay.Invoke();
    copyAll->ResponseWin.Invoke();
    copyAll->ResponseLose.Invoke();
    copyAll->ResponseEnd.Invoke();
    copyAll->ResponseReset.Invoke();

    std::map<std::string, int> once;
    // Expects exactly one hit for each hooked name, so a lost entry, an entry copied twice or
    // crossed lists all break the comparison.
    for (const std::string& n : names) once[n] = 1;
    EXPECT_EQ(copy.GetComponent<Counter>()->hits, once);
    EXPECT_THAT(counter->hits, IsEmpty());
}

}  // namespace
}  // namespace template_utility_test
