#include "app/start.h"

#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/render/render_system.h"
#include "game/register.h"
#include "game/ui/setting_toggle.h"
#include "template/register.h"

namespace dogrun {

void RegisterTypesOnce(void (*program)(engine::data::TypeRegistry&)) {
    // A static's initialisation runs once, also when several threads start games at once.
    static const bool registered = [program] {
        auto& registry = engine::data::TypeRegistry::Get();
        engine::RegisterAllEngineTypes(registry);
        Quorrin::RegisterTemplateTypes(registry);
        RegisterGameTypes(registry);
        if (program) program(registry);
        return true;
    }();
    (void)registered;
}

engine::Result<void> StartGame(engine::World& world, const GameStart& start) {
    RegisterTypesOnce();
    engine::World::Scope current(world);
    world.SetScreenSize(start.screenWidth, start.screenHeight);
    engine::InstallEngineSystems(world);
    world.AddSystem<engine::RenderSystem>();  // render: draws once a renderer is attached
    engine::data::Content& content = engine::data::Content::Attach(world, start.content);
    if (engine::Result<void> scenes = content.RegisterBuildScenes(); !scenes) return scenes;
    feel_settings::LoadStored(world);  // the player's music, sound, vibration and shake
    return {};
}

}  // namespace dogrun
