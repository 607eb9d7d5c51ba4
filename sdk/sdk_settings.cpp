/*
 * Builds the attribution configuration from the chosen token and hands it to the current services
 * between the analytics and social start-ups.
 */
#include "sdk/sdk_settings.h"

#include <cstdlib>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "sdk/services.h"

void SDKSettings::OnStart() {
    sdk::CurrentServices().InitializeGameAnalytics();
    InitAdjust(AttributionToken());
    sdk::CurrentServices().InitializeSocial();
}

std::string SDKSettings::AttributionToken() const {
    const char* fromEnvironment = std::getenv("DOGRUN_ATTRIBUTION_TOKEN");
    // getenv gives null for an unset variable, so the pointer is tested before its first
    // character.
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return AndroidAdjustToken;
}

void SDKSettings::InitAdjust(const std::string& adjustAppToken) {
    sdk::AttributionConfig config(adjustAppToken, sdk::AttributionEnvironment::Production, true);
    config.logLevel = sdk::AttributionLogLevel::Info;
    config.sendInBackground = true;
    // The scene object is created before attribution starts; without a current world it is skipped
    // and attribution starts anyway.
    if (engine::World* world = engine::World::Current()) {
        world->CreateObject("Adjust").AddComponent<sdk::AdjustAttribution>();
    }
    sdk::CurrentServices().StartAttribution(config);
}
