// The analytics hooks: the attempt numbers and the events they report.

#include <cstdlib>

#include "hazards/hazard_rig.h"
#include "sdk/analytics_queue.h"
#include "sdk/sdk_controller.h"
#include "sdk/services.h"
#include "template/events/game_event.h"

namespace game_test {
namespace {

// Wires an SDKController to a queue, an observer and event channels that the tests raise by hand.
// Each test then compares the reported events with the ones it expects.
class SdkTest : public HazardRigTest {
protected:
    // The order matters: the controller reports the game start as it is added, so the queue and
    // the observer must be in place by then. The channels are set on the GameManager first as
    // well.
    SdkTest() {
        sdk::SetAnalyticsQueue(*world, &queue);
        sdk::SetAnalyticsObserver(*world,
                                  [this](const sdk::AnalyticsEvent& e) { seen.push_back(e); });
        auto* gm = Quorrin::Managers::GameManager::Instance();
        onLoad = &world->CreateAsset<GameEventGeneric>("test/OnLoad");
        gm->OnLoad = onLoad;
        for (const char* name : {"OnPlay", "OnWin", "OnLose"}) {
            channels[name] = &world->CreateAsset<GameEvent>(std::string("test/") + name);
        }
        gm->OnPlay = channels["OnPlay"];
        gm->OnWin = channels["OnWin"];
        gm->OnLose = channels["OnLose"];
        settings = &world->CreateAsset<SDKSettings>("data/SDKSettings");
        engine::GameObject& hooks = world->CreateObject("Analytics");
        controller = hooks.AddComponent<SDKController>();
    }
    // The queue is a member of this fixture and goes before the inherited world does, so the world
    // must let go of its pointer here.
    ~SdkTest() override { sdk::SetAnalyticsQueue(*world, nullptr); }
    void Load(int level) {
        onLoad->Raise(TVariable("Level", VariableType::Int, TValue(std::int32_t{level})));
    }

    sdk::MemoryAnalyticsQueue queue;
    std::vector<sdk::AnalyticsEvent> seen;
    // Keyed by channel name, so a test can write a run as a list of strings.
    std::map<std::string, GameEvent*> channels;
    GameEventGeneric* onLoad = nullptr;
    SDKSettings* settings = nullptr;
    SDKController* controller = nullptr;
};

// Each OnPlay takes the next attempt number, and the win or loss after it reports the same one.
// Three plays on level 4 give 1, 2 and 3; the first play on level 5 is 1 again.
TEST_F(SdkTest, AttemptsCountUpOnALevelAndStartAgainAfterAWin) {
    Load(4);
    for (const char* step : {"OnPlay", "OnLose", "OnPlay", "OnLose", "OnPlay", "OnWin"}) {
        channels[step]->Raise();
    }
    Load(5);
    channels["OnPlay"]->Raise();
    const std::vector<sdk::AnalyticsEvent> expected = {
        {"level_start", 4, 1}, {"level_fail", 4, 1},  {"level_start", 4, 2},
        {"level_fail", 4, 2},  {"level_start", 4, 3}, {"level_complete", 4, 3},
        {"level_start", 5, 1},
    };
    // The game start was reported when the controller was made, before the observer saw these.
    ASSERT_EQ(queue.events().size(), expected.size() + 1);
    EXPECT_EQ(queue.events().front(),
              (sdk::AnalyticsEvent{"game_start", std::nullopt, std::nullopt}));
    EXPECT_EQ(std::vector<sdk::AnalyticsEvent>(queue.events().begin() + 1, queue.events().end()),
              expected);
    // The observer was set before the controller was made, so its list also starts with the game
    // start, which is skipped here.
    EXPECT_EQ(std::vector<sdk::AnalyticsEvent>(seen.begin() + 1, seen.end()), expected);
}

TEST_F(SdkTest, APlayBeforeAnyLoadReportsLevelZero) {
    channels["OnPlay"]->Raise();
    EXPECT_EQ(queue.events().back(), (sdk::AnalyticsEvent{"level_start", 0, 1}));
}

// The level stays at 3 and the refused value leaves exactly one log entry.
TEST_F(SdkTest, ALoadThatIsNotAnIntKeepsTheLevel) {
    Load(3);
    onLoad->Raise(TVariable("Level", VariableType::String, TValue(std::string("x"))));
    EXPECT_EQ(controller->currentLevel, 3);
    EXPECT_EQ(TakeLog().size(), 1u);
}

// The sources are tried in rising order of precedence: the placeholder, then the asset's field,
// then the environment variable, which wins while the asset's token is still set.
TEST_F(SdkTest, TokensComeFromTheAssetOrTheEnvironmentAndAreNeverShownInTheClear) {
    EXPECT_EQ(settings->AttributionToken(), "{APP_TOKEN_HERE}");
    settings->AndroidAdjustToken = "asset-token-1234";
    EXPECT_EQ(settings->AttributionToken(), "asset-token-1234");
    ::setenv("DOGRUN_ATTRIBUTION_TOKEN", "env-secret-9876", 1);
    EXPECT_EQ(settings->AttributionToken(), "env-secret-9876");
    ::unsetenv("DOGRUN_ATTRIBUTION_TOKEN");
    // The mask keeps the last four characters behind four stars, whatever the length. A
    // five-letter token shows nothing at all.
    EXPECT_EQ(sdk::MaskToken("env-secret-9876"), "****9876");
    EXPECT_EQ(sdk::MaskToken("short"), "****");
}

}  // namespace
}  // namespace game_test
