#pragma once
// Registers the analytics hooks (SDKSettings, SDKController, TarskSDKSetup) for designer data.

namespace engine::data {
class TypeRegistry;
}

void RegisterSdkTypes(engine::data::TypeRegistry& registry);
