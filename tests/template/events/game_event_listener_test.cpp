// GameEventListener: registration that follows the component's life, the response list
// chosen by the channel's class, and copies made from a template.

#include "template/events/game_event_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;

// Both channels exist before a test body loads its scene, so the scene callbacks can hand them to
// listeners. One is a plain GameEvent and the other a GameEventGeneric, the two classes between
// which a listener picks its response.
class GameEventListenerTest : public TemplateTest {
protected:
    GameEventListenerTest()
        : channel(world().CreateAsset<GameEvent>("data/Channel")),
          payloadChannel(world().CreateAsset<GameEventGeneric>("data/PayloadChannel")) {}

    GameEvent& channel;
    GameEventGeneric& payloadChannel;
};

TEST_F(GameEventListenerTest, IsRegisteredExactlyWhileItRuns) {
    GameEventListener* l = nullptr;
    LoadScene([&](engine::World& w) { l = AddNotingListener(w, "L", channel); });
    EXPECT_EQ(channel.ListenerCount(), 1u);

    l->SetEnabled(false);
    EXPECT_EQ(channel.ListenerCount(), 0u);
    l->SetEnabled(true);
    EXPECT_EQ(channel.ListenerCount(), 1u);
    l->gameObject().SetActive(false);
    EXPECT_EQ(channel.ListenerCount(), 0u);
    l->gameObject().SetActive(true);
    EXPECT_EQ(channel.ListenerCount(), 1u);

    world().Destroy(l->gameObject());
    Step();  // its disable step runs in the destruction phase
    EXPECT_EQ(channel.ListenerCount(), 0u);
    // The list itself has to be empty too, not just the count, so no vacated slot is left behind.
    EXPECT_TRUE(channel.listeners.empty());
}

TEST_F(GameEventListenerTest, TheChannelsClassChoosesTheResponseNotTheRaiseForm) {
    LoadScene([&](engine::World& w) {
        AddNotingListener(w, "plain listener", channel);
        AddNotingListener(w, "payload listener", payloadChannel);
    });
    const TVariable level("Level", VariableType::Int, std::int32_t{3});
    channel.Raise();
    payloadChannel.Raise(level);
    // The parameterless raise still reaches the payload response, which then gets an empty
    // variable; hence the second line ends in <empty> and not in a bare name.
    payloadChannel.Raise();
    EXPECT_THAT(JournalOf("plain listener"), ElementsAre("0 scene load: plain listener"));
    EXPECT_THAT(JournalOf("payload listener"),
                ElementsAre("0 scene load: payload listener Level=3",
                            "0 scene load: payload listener <empty>"));
}

TEST_F(GameEventListenerTest, WithoutAChannelItRegistersNowhere) {
    GameEventListener* l = nullptr;
    LoadScene([&](engine::World& w) {
        l = AddNotingListener(w, "L", channel);
        // The channel is taken away inside the scene callback, before the listener's enable step
        // has run. Later the listener would already be registered and the zero count below could
        // not hold.
        l->Event = nullptr;
    });
    // Both steps run with a null Event here, and neither may log an error.
    l->SetEnabled(false);
    l->SetEnabled(true);
    channel.Raise();
    EXPECT_EQ(channel.ListenerCount(), 0u);
    EXPECT_TRUE(JournalOf("L").empty());
    EXPECT_TRUE(Errors().empty());
}

/// Counts the responses that reach it.
class Counter : public engine::Component {
public:
    int heard = 0;
};

TEST_F(GameEventListenerTest, CopiesOfATemplateRegisterAndAnswerOnTheirOwnObjects) {
    LoadScene([](engine::World&) {});
    engine::GameObject& original = world().CreateTemplate("Bone");
    auto* counter = original.AddComponent<Counter>();
    auto* listener = original.AddComponent<GameEventListener>();
    listener->Event = engine::Ref<GameEvent>(&channel);
    // The callback works on the target it is handed instead of capturing counter. A copy's entry
    // can therefore count on the copy's own Counter; a captured pointer would add every response
    // to the template.
    listener->Response.AddEntry(counter, "Counter.Hear",
                                [](engine::Handled& t) { ++static_cast<Counter&>(t).heard; });
    EXPECT_EQ(channel.ListenerCount(), 0u) << "a template never runs";

    auto* first = world().Instantiate(original).GetComponent<Counter>();
    auto* second = world().Instantiate(original).GetComponent<Counter>();
    // Each copy is registered as soon as Instantiate returns, without a Step in between.
    EXPECT_EQ(channel.ListenerCount(), 2u);
    channel.Raise();
    EXPECT_EQ(first->heard, 1);
    EXPECT_EQ(second->heard, 1);
    EXPECT_EQ(counter->heard, 0);
}

}  // namespace
}  // namespace template_test
