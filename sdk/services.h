#pragma once
// The outside services the game reports to, as local stand-ins: game analytics, attribution,
// social, and the publisher SDK. Each is a small interface with the calls the game makes;
// none of them talks to a network. The game calls them fire-and-forget.
//
// The publisher's level events are the game's analytics (sdk/analytics_queue.h). The other
// services only note, at information level, that they started; an attribution token is
// never logged in the clear (MaskToken).

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace sdk {

enum class AttributionEnvironment : std::int32_t { Sandbox, Production };
enum class AttributionLogLevel : std::int32_t {
    Verbose,
    Debug,
    Info,
    Warn,
    Error,
    Assert,
    Suppress
};

/// An attribution configuration, as the attribution SDK takes it.
struct AttributionConfig {
    AttributionConfig(std::string token, AttributionEnvironment env, bool allowSuppress)
        : appToken(std::move(token)), environment(env), allowSuppressLogLevel(allowSuppress) {}
    std::string appToken;
    AttributionEnvironment environment;
    bool allowSuppressLogLevel;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

/// The attribution SDK's scene component (on the object named "Adjust").
class AdjustAttribution : public engine::Component {
public:
    AdjustAttribution() { takesFrameSteps_ = false; }
};

/// What the game calls. The stand-ins below implement it; tests install recorders.
class Services {
public:
    virtual ~Services() = default;
    virtual void InitializeGameAnalytics() = 0;
    virtual void StartAttribution(const AttributionConfig& config) = 0;
    virtual void InitializeSocial() = 0;
    virtual void GameStarted() = 0;
    virtual void LevelStarted(std::int32_t level, std::int32_t attempt) = 0;
    virtual void LevelFailed(std::int32_t level, std::int32_t attempt) = 0;
    virtual void LevelCompleted(std::int32_t level, std::int32_t attempt) = 0;
    virtual void HideDebugOverlay() = 0;
};

/// The local stand-ins: start-ups are logged at information level (subsystem "sdk"), the
/// publisher's events go to sdk::RecordAnalytics.
class LocalServices : public Services {
public:
    void InitializeGameAnalytics() override;
    void StartAttribution(const AttributionConfig& config) override;
    void InitializeSocial() override;
    void GameStarted() override;
    void LevelStarted(std::int32_t level, std::int32_t attempt) override;
    void LevelFailed(std::int32_t level, std::int32_t attempt) override;
    void LevelCompleted(std::int32_t level, std::int32_t attempt) override;
    void HideDebugOverlay() override;
};

/// The services the current world's game calls: those installed on it, else the local
/// stand-ins (which hold nothing, so every world may share them).
Services& CurrentServices();
/// Installs other services on the world (a test's recorder); nullptr goes back to the
/// stand-ins. The caller keeps them alive while installed.
void SetServices(engine::World& world, Services* services);

/// A token as it may appear in a log or a trace: its last 4 characters behind asterisks,
/// and nothing of a token shorter than 8 characters.
[[nodiscard]] std::string MaskToken(const std::string& token);

}  // namespace sdk
