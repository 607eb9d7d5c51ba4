#pragma once
// SDKSettings: the data asset with the attribution app tokens. OnStart starts the outside
// services: game analytics, then attribution (configured with the Android token, production
// environment, log level info, sending in background, on a new scene object "Adjust"), then
// social.
//
// The tokens stay "{APP_TOKEN_HERE}" unless the designer's asset sets them; the environment
// variable DOGRUN_ATTRIBUTION_TOKEN, when set and not empty, overrides the asset's Android
// token, so a real token need not live in the content folder. A token never reaches a log
// or the trace in the clear (see sdk::MaskToken). With the placeholder the attribution still
// starts with that text; what it makes of it is its own affair.

#include <string>

#include "engine/core/asset.h"

class SDKSettings : public engine::Asset {
public:
    /// Held, never read: the start-up uses the Android token.
    std::string IOSAdjustToken = "{APP_TOKEN_HERE}";
    /// The attribution app token passed at start-up.
    std::string AndroidAdjustToken = "{APP_TOKEN_HERE}";

    /// Starts the services, in the order above.
    void OnStart();
    /// The token the start-up uses: DOGRUN_ATTRIBUTION_TOKEN when set, else AndroidAdjustToken.
    [[nodiscard]] std::string AttributionToken() const;

private:
    void InitAdjust(const std::string& adjustAppToken);
};
