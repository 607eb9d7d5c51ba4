// The sound effect's designer names, and "SoundEffect.Play" bound by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "tests/support/engine_world.h"

namespace engine {
// Declared here by hand, so the signature must match the definition. It stays outside the unnamed
// namespace below; inside, it would name a different function and fail to link.
void RegisterAudioTypes(data::TypeRegistry& r);

namespace {

TEST(AudioRegisterTest, ASoundEffectLoadsAndPlaysByName) {
    Log::SetConsoleEnabled(false);
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    data::RegisterEngineTypes(registry);
    RegisterAudioTypes(registry);
    const data::ClassInfo* info = registry.FindClass("SoundEffect");
    ASSERT_NE(info, nullptr);

    engine::test::EngineWorld world;
    GameObject& o = world.CreateObject("Finish");
    // The object stays inactive until ReadFields has run, so enabling it sees the loaded
    // playOnEnable and not the default.
    o.SetActive(false);
    auto* effect = o.AddComponent<SoundEffect>();
    std::vector<std::string> problems;
    data::LoadContext context("scenes/game.json",
                              [&](const data::Diagnostic& d) { problems.push_back(d.text); });
    data::ReadFields(
        *info, nlohmann::json::parse(R"({"sound": "win", "volume": 0.7, "playOnEnable": false})"),
        effect, context);
    // Reading reports problems through the callback, so a field name the registry does not know
    // would turn up here.
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(effect->sound, "win");
    EXPECT_EQ(effect->volume, 0.7f);
    o.SetActive(true);

    Mixer& mixer = AudioSystem::Of(world).mixer();
    std::vector<float> out(2 * 64);
    // This mix would start anything queued by the enabling, so no voices afterwards means nothing
    // was played.
    mixer.Mix(out.data(), 64);
    EXPECT_EQ(mixer.activeVoices(), 0) << "playOnEnable was read as false";
    const data::OperationInfo* play = info->FindOperation("Play");
    ASSERT_NE(play, nullptr);
    // Runs Play through the registry entry found by name, the way a binding in the data would, and
    // not by a direct call.
    play->call(*effect, nullptr);
    mixer.Mix(out.data(), 64);
    EXPECT_EQ(mixer.activeVoices(), 1);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
