/*
 * Supplies the services that game code reports to, with a local set for when a world has none
 * installed. The local set writes its start-up calls to the log and hands game and level events to
 * RecordAnalytics, which picks the current world's observer and queue. CurrentServices looks the
 * choice up on each call, so an installation takes effect from the next call on.
 */
#include "sdk/services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/analytics_queue.h"

namespace sdk {
namespace {

// The services installed on a world.
struct InstalledServices {
    // Not owned: whoever installs the services must keep them alive while installed. Null means
    // the local set.
    Services* services = nullptr;
};

const char* LogLevelName(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose:
            return "verbose";
        case AttributionLogLevel::Debug:
            return "debug";
        case AttributionLogLevel::Info:
            return "info";
        case AttributionLogLevel::Warn:
            return "warn";
        case AttributionLogLevel::Error:
            return "error";
        case AttributionLogLevel::Assert:
            return "assert";
        case AttributionLogLevel::Suppress:
            return "suppress";
    }
    return "info";
}

}  // namespace

std::string MaskToken(const std::string& token) {
    constexpr std::size_t kShown = 4;
    constexpr std::size_t kShortest = 8;
    // Under 8 characters the last 4 would be more than half the token, so none are shown:
    // "abcdefg" gives "****", while "abcdefgh" gives "****efgh".
    if (token.size() < kShortest) return "****";
    return "****" + token.substr(token.size() - kShown);
}

void LocalServices::InitializeGameAnalytics() {
    engine::Log::Info("sdk", "game analytics initialised (local)");
}

void LocalServices::StartAttribution(const AttributionConfig& config) {
    engine::Log::Info(
        "sdk",
        std::string("attribution started (local): token ") + MaskToken(config.appToken) +
            ", environment " +
            (config.environment == AttributionEnvironment::Production ? "production" : "sandbox") +
            ", log level " + LogLevelName(config.logLevel) +
            (config.sendInBackground ? ", sends in background" : ""));
}

void LocalServices::InitializeSocial() {
    engine::Log::Info("sdk", "social initialised (local)");
}

void LocalServices::GameStarted() {
    // Level and attempt are absent here, which differs from level 0, a value a level event can
    // carry.
    RecordAnalytics({"game_start", std::nullopt, std::nullopt});
}

void LocalServices::LevelStarted(std::int32_t level, std::int32_t attempt) {
    RecordAnalytics({"level_start", level, attempt});
}

void LocalServices::LevelFailed(std::int32_t level, std::int32_t attempt) {
    RecordAnalytics({"level_fail", level, attempt});
}

void LocalServices::LevelCompleted(std::int32_t level, std::int32_t attempt) {
    RecordAnalytics({"level_complete", level, attempt});
}

void LocalServices::HideDebugOverlay() {}

Services& CurrentServices() {
    // One instance serves every world without its own services, and also calls made outside a
    // world.
    static LocalServices local;
    engine::World* world = engine::World::Current();
    const InstalledServices* installed = world ? world->FindContext<InstalledServices>() : nullptr;
    return installed && installed->services ? *installed->services : local;
}

void SetServices(engine::World& world, Services* services) {
    world.Context<InstalledServices>().services = services;
}

}  // namespace sdk
