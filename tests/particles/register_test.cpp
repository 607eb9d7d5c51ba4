// The particle system's designer names: every field read from designer JSON by name, and the
// operations response lists bind ("ParticleSystem.Play", "ParticleSystem.Stop").

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "engine/particles/particle_system.h"
#include "tests/support/engine_world.h"

namespace engine {
// Checks that a particle system can be driven entirely by name. The registry is filled first, then
// the class info found in it reads a JSON description into a live component, and the same info
// supplies the operations called on that component. Field values are compared before the world
// takes its first step. Later particle counts depend on the order of the calls, since each one
// starts from what the previous calls left behind.
void RegisterParticlesTypes(data::TypeRegistry& r);

namespace {

TEST(ParticleRegisterTest, AConfettiDescriptionLoadsAndPlaysByName) {
    Log::SetConsoleEnabled(false);
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    data::RegisterEngineTypes(registry);
    RegisterParticlesTypes(registry);
    const data::ClassInfo* info = registry.FindClass("ParticleSystem");
    ASSERT_NE(info, nullptr);

    engine::test::EngineWorld world;
    GameObject& o = world.CreateObject("Confetti");
    // Inactive while the fields are read, so playOnEnable already holds the JSON's false when the
    // object is switched on below.
    o.SetActive(false);
    auto* confetti = o.AddComponent<ParticleSystem>();
    std::vector<std::string> problems;
    // The callback holds problems by reference, so the vector has to outlive the context.
    data::LoadContext context("templates/Confetti.json",
                              [&](const data::Diagnostic& d) { problems.push_back(d.text); });
    // Every designer field: an unregistered one would be reported as unknown.
    data::ReadFields(*info, nlohmann::json::parse(R"({
        "type": "ParticleSystem",
        "playOnEnable": false, "looping": false, "duration": 0.5, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 40}, {"time": 0.25, "count": 20}],
        "maxParticles": 80, "startLifetime": 2.5, "startSpeed": 9, "startSize": 0.2,
        "lifetimeRandomness": 0.2, "speedRandomness": 0.3, "sizeRandomness": 0.4,
        "startColors": ["#E84A5F", "#7BC8F6", "#FFD23F"],
        "shape": "Hemisphere", "coneAngle": 35, "radius": 0.5,
        "gravity": 9.81, "drag": 1.5,
        "colorOverLifetime": {"alphaKeys": [{"time": 0.8, "alpha": 1}, {"time": 1, "alpha": 0}]},
        "sizeOverLifetimeStart": 1, "sizeOverLifetimeEnd": 0.3, "randomSeed": 12
    })"),
                     confetti, context, {"type"});
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Stops the test here on a wrong size, because the next lines index bursts[1].
    ASSERT_EQ(confetti->bursts.size(), 2u);
    // Exact comparison works because 0.25 has an exact float representation, as does the drag of
    // 1.5 below.
    EXPECT_EQ(confetti->bursts[1].time, 0.25f);
    EXPECT_EQ(confetti->bursts[1].count, 20);
    EXPECT_EQ(confetti->shape, ParticleShape::Hemisphere);
    EXPECT_EQ(confetti->startColors.at(2), Color::FromHex(0xFFD23F));
    EXPECT_EQ(confetti->colorOverLifetime.alphaKeys.size(), 2u);
    EXPECT_EQ(confetti->maxParticles, 80);
    EXPECT_EQ(confetti->randomSeed, 12);
    EXPECT_EQ(confetti->drag, 1.5f);

    o.SetActive(true);
    auto call = [&](const char* name) {
        const data::OperationInfo* op = info->FindOperation(name);
        // A failed ASSERT returns from the lambda only, so the test itself carries on after a
        // missing operation.
        ASSERT_NE(op, nullptr) << name;
        op->call(*confetti, nullptr);
    };
    HeadlessDriver driver(world);
    driver.Step();
    EXPECT_FALSE(confetti->IsPlaying()) << "playOnEnable was read as false";
    call("Play");
    driver.Step();
    EXPECT_TRUE(confetti->IsPlaying());
    // Only the burst at time 0 is due after one frame: rateOverTime is 0 and the 20 of the second
    // burst wait until 0.25 s, so 40 of the 80 allowed are alive.
    EXPECT_EQ(confetti->particleCount(), 40);
    call("Stop");
    EXPECT_FALSE(confetti->IsPlaying());
    call("Clear");
    EXPECT_EQ(confetti->particleCount(), 0);

    const data::OperationInfo* emit = info->FindOperation("Emit");
    ASSERT_NE(emit, nullptr);
    // The argument travels as an untyped address, so it needs a named variable that lives through
    // the call.
    const int five = 5;
    emit->call(*confetti, &five);
    driver.Step();
    // Clear left 0 particles and the system is stopped, so these 5 come from Emit alone.
    EXPECT_EQ(confetti->particleCount(), 5);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
