// Designer names of the analytics hooks. The tokens are fields like any other; their values
// belong in the designer's asset or the environment, never in a log.

#include "sdk/register.h"

#include "engine/data/registry.h"
#include "sdk/sdk_controller.h"
#include "sdk/sdk_settings.h"
#include "sdk/services.h"

void RegisterSdkTypes(engine::data::TypeRegistry& r) {
    r.Asset<SDKSettings>("SDKSettings")
        .Field("IOSAdjustToken", &SDKSettings::IOSAdjustToken)
        .Field("AndroidAdjustToken", &SDKSettings::AndroidAdjustToken)
        .Operation("OnStart", &SDKSettings::OnStart);
    r.Component<SDKController>("SDKController")
        .Field("settings", &SDKController::settings)
        .Field("attemptNum", &SDKController::attemptNum)
        .Field("currentLevel", &SDKController::currentLevel);
    r.Component<TarskSDKSetup>("TarskSDKSetup")
        .Operation("HideTarskDebugger", &TarskSDKSetup::HideTarskDebugger);
    r.Component<sdk::AdjustAttribution>("AdjustAttribution");
}
