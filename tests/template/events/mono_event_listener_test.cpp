// MonoEventListener: a run-time subscriber of its channel's plain list while enabled.

#include "template/events/mono_event_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NotingMono : public MonoEventListener {
public:
    std::function<void(const std::string&)> note;
    // The journal gets the object's name, so the name given to AddMono is what the tests look for.
    void OnEventRaised() override { note(gameObject().name()); }
};

class MonoEventListenerTest : public TemplateTest {
protected:
    MonoEventListenerTest()
        : channel(world().CreateAsset<GameEvent>("data/Channel")),
          payloadChannel(world().CreateAsset<GameEventGeneric>("data/PayloadChannel")) {}

    // The channel is set inside the scene callback, before the enable step subscribes to it. c may
    // be null, and a payload channel is accepted as well.
    NotingMono* AddMono(engine::World& w, const std::string& name, GameEvent* c) {
        auto* m = w.CreateObject(name).AddComponent<NotingMono>();
        m->gameEvent = c;
        m->note = Noter();
        return m;
    }
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            // Drops the lines that record raises and cuts the frame and phase from the rest, so "0
            // scene load: mono" becomes "mono".
            if (line.find(": raise ") == std::string::npos)
                out.push_back(line.substr(line.find(": ") + 2));
        }
        journal.clear();
        return out;
    }

    GameEvent& channel;
    GameEventGeneric& payloadChannel;
};

TEST_F(MonoEventListenerTest, AnswersBeforeTheListenersWhileEnabledAndOncePerRaise) {
    NotingMono* m = nullptr;
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "listener", channel);
        m = AddMono(w, "mono", &channel);
    });
    channel.Raise();
    // The plain list runs before the walk over the listeners, so mono is heard first although it
    // was created second.
    EXPECT_THAT(Heard(), ElementsAre("mono", "listener"));

    m->SetEnabled(false);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("listener"));

    // Every enable step has to be matched by its disable step. A subscription left over would make
    // mono answer twice below.
    m->SetEnabled(true);
    m->SetEnabled(false);
    m->SetEnabled(true);
    channel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("mono", "listener"));
}

TEST_F(MonoEventListenerTest, OnAPayloadChannelItHearsOnlyTheParameterlessRaise) {
    LoadScene([&](engine::World& w) { AddMono(w, "mono", &payloadChannel); });
    // A payload raise skips Methods, which is the list this component subscribes to.
    payloadChannel.Raise(TVariable("Level", VariableType::Int, std::int32_t{1}));
    EXPECT_THAT(Heard(), IsEmpty());
    payloadChannel.Raise();
    EXPECT_THAT(Heard(), ElementsAre("mono"));
}

TEST_F(MonoEventListenerTest, DisablingUnsubscribesFromTheChannelItSubscribedTo) {
    NotingMono* m = nullptr;
    LoadScene([&](engine::World& w) { m = AddMono(w, "mono", &channel); });
    // Changing the field does not move the subscription. Disabling has to go by the channel
    // remembered from enabling; going by the field would leave a stale subscriber in channel.
    m->gameEvent = &payloadChannel;  // changed while subscribed
    m->SetEnabled(false);
    EXPECT_EQ(channel.Methods.ListenerCount(), 0u);
    // Enabling reads the field anew, so the subscription now lands in payloadChannel.
    m->SetEnabled(true);
    EXPECT_EQ(payloadChannel.Methods.ListenerCount(), 1u);
    EXPECT_EQ(channel.Methods.ListenerCount(), 0u);
}

TEST_F(MonoEventListenerTest, WithoutAChannelItLogsAndStaysQuiet) {
    NotingMono* m = nullptr;
    LoadScene([&](engine::World& w) { m = AddMono(w, "mono", nullptr); });
    // The one error comes from enabling, as nothing has been disabled or raised yet.
    EXPECT_EQ(Errors().size(), 1u);
    m->SetEnabled(false);
    // Nothing was subscribed, so even a real channel's raise stays unheard.
    channel.Raise();
    EXPECT_THAT(Heard(), IsEmpty());
}

}  // namespace
}  // namespace template_test
