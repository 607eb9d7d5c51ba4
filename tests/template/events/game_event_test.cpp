// GameEvent and GameEventGeneric: the order of calls within a raise, listeners that come
// and go during it, double registration, the two raise forms, Reset, and the walk when
// other listeners are removed (or the channel reset) in the middle of a raise.

#include "template/events/game_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// A run-time subscriber of a response list that notes what it hears.
class Subscriber : public engine::Component {
public:
    std::string label;
    // Has to be set before the first raise, because calling an empty std::function throws.
    std::function<void(const std::string&)> note;

    void Heard() { note(label); }
    void HeardValue(TVariable v) { note(label + " " + PayloadText(v)); }
};

class GameEventTest : public TemplateTest {
protected:
    GameEventTest()
        : channel(world().CreateAsset<GameEvent>("data/Channel")),
          payloadChannel(world().CreateAsset<GameEventGeneric>("data/PayloadChannel")) {}

    // Creates the object but does not subscribe it. Each test picks the response list and the
    // order of subscribing itself, independent of the order of creation.
    Subscriber* AddSubscriber(engine::World& w, const std::string& label) {
        auto* s = w.CreateObject(label).AddComponent<Subscriber>();
        s->label = label;
        s->note = Noter();
        return s;
    }
    // The channel serves as the entry's target only because an entry needs one; the lambda ignores
    // it and notes through the fixture.
    void AddDesignerEntry(GameEvent& c, const std::string& label) {
        c.Methods.AddEntry(&c, label, [this, label](engine::Handled&) { Note(label); });
    }
    /// What was heard since the last call, without frame and phase.
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            // A journal line reads like "0 scene load: C". Lines recording the raise itself are
            // dropped, and from the others everything up to and including the first ": " is cut,
            // which leaves "C". The 2 is the length of that separator, so this counts on every
            // line having one.
            if (line.find(": raise ") == std::string::npos)
                out.push_back(line.substr(line.find(": ") + 2));
        }
        // Emptying the journal lets a test check one raise at a time; without it the second check
        // in a test would see the first raise's names again.
        journal.clear();
        return out;
    }

    GameEvent& channel;
    GameEventGeneric& payloadChannel;
};

TEST_F(GameEventTest, DesignerEntriesThenSubscribersThenListenersLastRegisteredFirst) {
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "A", channel);
        AddNotingListener(w, "B", channel);
        AddNotingListener(w, "C", channel);
        Subscriber* s1 = AddSubscriber(w, "S1");
        Subscriber* s2 = AddSubscriber(w, "S2");
        // S2 subscribes first although S1 was created first, so the expected S2, S1 can only come
        // from the order of subscribing.
        channel.Methods.AddListener<&Subscriber::Heard>(s2);
        channel.Methods.AddListener<&Subscriber::Heard>(s1);
    });
    // The designer entries are added after the subscribers and listeners are in place and are
    // still heard first: their rank does not depend on when they were added.
    AddDesignerEntry(channel, "D1");
    AddDesignerEntry(channel, "D2");

    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("D1", "D2", "S2", "S1", "C", "B", "A"));
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(GameEventTest, AListenerThatDisablesItselfLetsTheOthersAnswerOnce) {
    GameEventListener* b = nullptr;
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "A", channel);
        // The lambda captures b by reference because the pointer is assigned only once
        // AddNotingListener has returned. By the time of the raise it is set.
        b = AddNotingListener(w, "B", channel, [&] { b->SetEnabled(false); });
        AddNotingListener(w, "C", channel);
    });
    channel.Raise();
    // The list is [A, B, C] and is walked from its end. B leaves it during its own turn, and A
    // must still get exactly one call.
    EXPECT_THAT(Heard(), ElementsAre("C", "B", "A"));
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("C", "A"));
    EXPECT_EQ(channel.listeners.size(), 2u);
}

TEST_F(GameEventTest, AListenerEnabledDuringTheWalkAnswersFromTheNextRaise) {
    GameEventListener* d = nullptr;
    GameEventListener* e = nullptr;
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "A", channel);
        // d is still null when this lambda is made; it is captured by reference and filled in
        // below, before the raise.
        AddNotingListener(w, "B", channel, [&] { d->SetEnabled(true); });
        d = AddNotingListener(w, "D", channel);
        d->SetEnabled(false);
        e = AddNotingListener(w, "E", channel);
        e->SetEnabled(false);
    });
    // Enabled by the response list, before the walk begins: answers in this very raise.
    channel.Methods.AddEntry(&channel, "enable E", [&](engine::Handled&) {
        if (!e->enabled()) e->SetEnabled(true);
    });

    channel.Raise();
    // The response list has made the list [A, B, E] before the walk starts, so E is called first.
    // B then appends D, giving [A, B, E, D], but D's place lies behind the walk and it stays
    // silent.
    EXPECT_THAT(Heard(), ElementsAre("E", "B", "A"));
    channel.Raise();
    // B enables D again in this raise, which changes nothing, as D is already enabled: it answers
    // once.
    EXPECT_THAT(Heard(), ElementsAre("D", "E", "B", "A"));
}

TEST_F(GameEventTest, ARegistrationTwiceAnswersTwiceUntilUnregisteredTwice) {
    GameEventListener* a = nullptr;
    LoadScene([&](engine::World& w) {
        a = AddNotingListener(w, "A", channel);
        AddNotingListener(w, "B", channel);
    });
    // The enable step has registered A already, so the list is now [A, B, A], and the walk from
    // the end calls A, B, A.
    channel.RegisterListener(a);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("A", "B", "A"));

    channel.UnregisterListener(a);  // the first registration goes: [B, A]
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("A", "B"));

    // From [B, A] this takes the last registration of A, although the component itself is still
    // enabled.
    channel.UnregisterListener(a);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("B"));

    a->SetEnabled(false);  // unregisters what is no longer there: nothing happens
    channel.UnregisterListener(a);
    EXPECT_EQ(channel.ListenerCount(), 1u);
}

TEST_F(GameEventTest, APayloadRaiseSkipsMethodsAndAPlainRaiseSkipsGenericMethod) {
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "L", payloadChannel);
        payloadChannel.Methods.AddListener<&Subscriber::Heard>(AddSubscriber(w, "plain"));
        payloadChannel.GenericMethod.AddListener<&Subscriber::HeardValue>(
            AddSubscriber(w, "generic"));
    });
    payloadChannel.GenericMethod.AddEntry(
        &payloadChannel, "designer",
        [&](engine::Handled&, const TVariable& v) { Note("designer " + PayloadText(v)); });
    const TVariable level("Level", VariableType::Int, std::int32_t{3});

    // A raise with a payload runs GenericMethod, its designer entry before its subscriber, and
    // then the listeners. The subscriber in Methods hears nothing.
    payloadChannel.Raise(level);
    EXPECT_THAT(Heard(), ElementsAre("designer Level=3", "generic Level=3", "L Level=3"));
    payloadChannel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("plain", "L <empty>"))
        << "listeners of a payload channel answer with ResponseGeneric even without one";
}

TEST_F(GameEventTest, ResetForgetsListenersOfAPlainChannel) {
    GameEventListener* a = nullptr;
    LoadScene([&](engine::World& w) {
        a = AddNotingListener(w, "A", channel);
        AddNotingListener(w, "B", channel);
        channel.Methods.AddListener<&Subscriber::Heard>(AddSubscriber(w, "S"));
    });
    // Only the list of registrations is emptied. A and B remain enabled components, so nothing
    // registers them again by itself.
    channel.Reset();
    EXPECT_EQ(channel.ListenerCount(), 0u);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("S")) << "Methods is left alone";

    // Disabling finds no registration to remove, and enabling adds a new one. B is not toggled and
    // therefore stays silent in the raise below.
    a->SetEnabled(false);
    a->SetEnabled(true);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("S", "A")) << "until enabled again";
}

TEST_F(GameEventTest, ResetOfAPayloadChannelDropsOnlyGenericMethodsSubscribers) {
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "L", payloadChannel);
        payloadChannel.Methods.AddListener<&Subscriber::Heard>(AddSubscriber(w, "plain"));
        payloadChannel.GenericMethod.AddListener<&Subscriber::HeardValue>(
            AddSubscriber(w, "generic"));
    });
    payloadChannel.GenericMethod.AddEntry(
        &payloadChannel, "designer",
        [&](engine::Handled&, const TVariable& v) { Note("designer " + PayloadText(v)); });

    // Unlike the reset of a plain channel, this one keeps the registered listeners: L answers both
    // raises below. Of GenericMethod the run-time subscriber goes and the designer entry stays,
    // and Methods keeps its subscriber.
    payloadChannel.Reset();
    EXPECT_EQ(payloadChannel.GenericMethod.ListenerCount(), 0u);
    EXPECT_EQ(payloadChannel.GenericMethod.EntryCount(), 1u);
    const TVariable level("Level", VariableType::Int, std::int32_t{3});
    payloadChannel.Raise(level);
    EXPECT_THAT(Heard(), ElementsAre("designer Level=3", "L Level=3"));
    payloadChannel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("plain", "L <empty>"));
}

// --- Removals in the middle of a raise --------------------------------------------------------
//
// Listeners L0..L4 registered in that order are walked L4, L3, L2, L1, L0. L2 acts in its
// response. The walk's rule: a listener removed (or dropped by Reset) before its turn is
// skipped, everyone else still registered when their turn comes is called once, anyone
// registered during the walk waits for the next raise; the list is closed up afterwards.

struct MidRaise {
    // Shown through SCOPED_TRACE, so a failure names its row.
    const char* reason;
    // What L2 does on its n-th call (n from 1) within one test.
    std::function<void(GameEvent&, const std::array<GameEventListener*, 5>&, int n)> act;
    // Names in the order of their calls, including those made by a raise nested in this one.
    std::vector<std::string> firstRaise;
    // Names for a later raise in which L2 does nothing. Its length is also the number of
    // registrations expected after the first raise, so a listener must not be listed twice here
    // unless it is registered twice.
    std::vector<std::string> secondRaise;
};

TEST_F(GameEventTest, RemovalsAndResetDuringARaiseSkipTheRemovedAndCallTheRestOnce) {
    using Ls = std::array<GameEventListener*, 5>;
    const MidRaise cases[] = {
        {"L2 removes L0, still to come",
         [](GameEvent& c, const Ls& l, int) { c.UnregisterListener(l[0]); },
         {"L4", "L3", "L2", "L1"},
         {"L4", "L3", "L2", "L1"}},
        {"L2 removes L4, already called",
         [](GameEvent& c, const Ls& l, int) { c.UnregisterListener(l[4]); },
         {"L4", "L3", "L2", "L1", "L0"},
         {"L3", "L2", "L1", "L0"}},
        {"L2 removes everyone still to come",
         [](GameEvent& c, const Ls& l, int) {
             c.UnregisterListener(l[0]);
             c.UnregisterListener(l[1]);
         },
         {"L4", "L3", "L2"},
         {"L4", "L3", "L2"}},
        {"L2 disables everyone already called and itself",
         [](GameEvent&, const Ls& l, int) {
             // This goes through the disable step instead of calling UnregisterListener. Three
             // places at or behind the walk's position vanish at once, and L1 and L0 must be
             // neither skipped nor called twice.
             l[4]->SetEnabled(false);
             l[3]->SetEnabled(false);
             l[2]->SetEnabled(false);
         },
         {"L4", "L3", "L2", "L1", "L0"},
         {"L1", "L0"}},
        {"L2 resets the channel",
         [](GameEvent& c, const Ls&, int) { c.Reset(); },
         {"L4", "L3", "L2"},
         {}},
        {"L2 resets the channel and registers L0 again",
         [](GameEvent& c, const Ls& l, int) {
             // L0 had its turn still to come, but after the reset its registration is a new one
             // made during the walk, so it waits for the next raise.
             c.Reset();
             c.RegisterListener(l[0]);
         },
         {"L4", "L3", "L2"},
         {"L0"}},
        {"L2 re-registers L1: its new place is behind the walk",
         [](GameEvent& c, const Ls& l, int) {
             // The list becomes [L0, L2, L3, L4, L1]. L1 loses its turn in this walk and comes
             // first in the next.
             c.UnregisterListener(l[1]);
             c.RegisterListener(l[1]);
         },
         {"L4", "L3", "L2", "L0"},
         {"L1", "L4", "L3", "L2", "L0"}},
        {"L2 raises again, and in that inner raise removes L0",
         [](GameEvent& c, const Ls& l, int n) {
             // The outer raise calls L4, L3 and L2 with n = 1, which starts the inner one: L4, L3,
             // L2 with n = 2, which removes L0, then L1. Back in the outer walk L1 is still due
             // and L0 is gone, which makes eight calls.
             if (n == 1) c.Raise();
             if (n == 2) c.UnregisterListener(l[0]);
         },
         {"L4", "L3", "L2", "L4", "L3", "L2", "L1", "L1"},
         {"L4", "L3", "L2", "L1"}},
        {"L2 raises again, and the inner raise resets the channel",
         [](GameEvent& c, const Ls&, int n) {
             // The inner reset ends both walks: neither the inner nor the outer one has anyone
             // left to call after L2, which leaves six calls.
             if (n == 1) c.Raise();
             if (n == 2) c.Reset();
         },
         {"L4", "L3", "L2", "L4", "L3", "L2"},
         {}},
    };
    for (const MidRaise& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each row starts in a fresh world. The fixture's channel was made in the world replaced
        // here, so the row creates its own and does not touch that reference.
        NewWorld();
        GameEvent& ch = world().CreateAsset<GameEvent>("data/Channel");
        Ls l{};
        int calls = 0;
        LoadScene([&](engine::World& w) {
            // Registering in ascending order is what makes the walk run from L4 down to L0.
            for (int i = 0; i < 5; ++i) {
                const std::string name = "L" + std::to_string(i);
                l[static_cast<std::size_t>(i)] =
                    AddNotingListener(w, name, ch,
                                      i == 2 ? std::function<void()>([&] {
                                          // The counter goes up before act runs, because act may
                                          // raise again and enter this lambda a second time: the
                                          // outer call sees n = 1, the inner one n = 2. The limit
                                          // stops a runaway recursion and also lets the test
                                          // switch L2 off by setting calls to 100.
                                          if (calls < 100) c.act(ch, l, ++calls);
                                      })
                                             : nullptr);
            }
        });
        journal.clear();
        ch.Raise();
        EXPECT_EQ(Heard(), c.firstRaise);
        EXPECT_EQ(ch.listeners.size(), ch.ListenerCount()) << "closed up after the raise";
        EXPECT_EQ(ch.ListenerCount(), c.secondRaise.size());
        calls = 100;  // L2 does nothing more
        ch.Raise();
        EXPECT_EQ(Heard(), c.secondRaise);
    }
}

}  // namespace
}  // namespace template_test
