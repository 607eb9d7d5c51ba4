// The sky gradient and how code and levels set the scene's sky.

#include "engine/graphics/sky.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// Checks the colour a sky gives at a height, then how that sky reaches the world's graphics
// settings. The gradient test needs no world: it evaluates a bare material and compares channels
// within 1e-5. The scene tests share one settings object and two materials with different horizon
// colours, so reading back a pointer or colour tells which sky is in force. Skies are set there by
// a direct call, by instantiating a template, by activating an object and by an explicit Apply.
void ExpectColor(const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST(SkyMaterialTest, ColoursRunFromHorizonThroughMiddleToZenith) {
    SkyMaterial sky;
    sky.horizonColor = Color(1.0f, 0.8f, 0.6f);
    sky.middleColor = Color(0.6f, 0.6f, 0.8f);
    sky.zenithColor = Color(0.2f, 0.3f, 1.0f);
    sky.middleHeight = 0.25f;
    struct Case {
        float height;
        Color expected;
    };
    // The colours blend linearly on either side of middleHeight. At 0.125, half of 0.25, red is
    // (1.0 + 0.6) / 2 = 0.8. At 0.625, t is (0.625 - 0.25) / 0.75 = 0.5, so red is (0.6 + 0.2) / 2
    // = 0.4.
    const Case cases[] = {
        {-1.0f, sky.horizonColor},  // below the horizon holds the horizon colour
        {0.0f, sky.horizonColor},  {0.125f, Color(0.8f, 0.7f, 0.7f)},
        {0.25f, sky.middleColor},  {0.625f, Color(0.4f, 0.45f, 0.9f)},
        {1.0f, sky.zenithColor},   {2.0f, sky.zenithColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        ExpectColor(sky.Evaluate(c.height), c.expected);
    }

    // A gradient with keys takes over from the three colours.
    sky.gradient = Gradient(Color(0, 0, 0), Color(0, 0, 1));
    // The three colours would give a reddish blend at this height, so pure half blue proves that
    // the keys win.
    ExpectColor(sky.Evaluate(0.5f), Color(0.0f, 0.0f, 0.5f));
}

class SceneSkyTest : public ::testing::Test {
protected:
    SceneSkyTest() {
        Log::SetConsoleEnabled(false);
        peach.horizonColor = Color::FromHex(0xFFE3C8);
        mint.horizonColor = Color::FromHex(0xD8F5E4);
    }
    ~SceneSkyTest() override { Log::SetConsoleEnabled(true); }

    engine::test::EngineWorld world;
    // References bind in declaration order, so the world must stay above the settings and
    // materials taken from it.
    GraphicsSettings& look = GraphicsSettings::Of(world);
    SkyMaterial& peach = world.CreateAsset<SkyMaterial>("materials/SkyPeach");
    SkyMaterial& mint = world.CreateAsset<SkyMaterial>("materials/SkyMint");
};

TEST_F(SceneSkyTest, CodeSetsTheSkyAndTheFogFollowsItsHorizon) {
    {
        SCOPED_TRACE("the default sky");
        ExpectColor(look.SkyColor(0.0f), SkyMaterial().horizonColor);
    }
    look.SetSkyMaterial(&peach);
    EXPECT_EQ(look.skyMaterial, &peach);
    ExpectColor(look.SkyColor(0.0f), peach.horizonColor);
    ExpectColor(look.FogColor(), peach.horizonColor);

    // With following switched off, the fog takes its own colour although the peach sky is still
    // set.
    look.fogFollowsSky = false;
    look.fogColor = Color(0.1f, 0.2f, 0.3f);
    ExpectColor(look.FogColor(), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(&GraphicsSettings::Of(world), &look) << "one settings object per world";
}

TEST_F(SceneSkyTest, ALevelSetsItsSkyWhenItLoads) {
    // A level template carrying its sky; instantiating it sets the scene's sky.
    GameObject& level = world.CreateTemplate("Level3");
    auto* sky = level.AddComponent<SceneSky>();
    sky->skyMaterial = &mint;
    sky->setFog = true;
    sky->fogStart = 40.0f;
    sky->fogEnd = 90.0f;
    look.SetSkyMaterial(&peach);
    EXPECT_EQ(look.skyMaterial, &peach) << "a template never runs";

    world.Instantiate(level);
    EXPECT_EQ(look.skyMaterial, &mint);
    EXPECT_EQ(look.fogStart, 40.0f);
    EXPECT_EQ(look.fogEnd, 90.0f);

    // Without setFog the distances stay; Apply sets the sky again at any time.
    GameObject& other = world.CreateObject("Level4");
    // The component is added while the object is inactive, so its fields are filled in before
    // activation applies them.
    other.SetActive(false);
    auto* plain = other.AddComponent<SceneSky>();
    plain->skyMaterial = &peach;
    other.SetActive(true);
    EXPECT_EQ(look.skyMaterial, &peach);
    // 90 is what Level3 left behind.
    EXPECT_EQ(look.fogEnd, 90.0f);
    GameObject* loaded = world.FindByName("Level3");
    ASSERT_NE(loaded, nullptr);
    SceneSky* loadedSky = loaded->GetComponent<SceneSky>();
    ASSERT_NE(loadedSky, nullptr);
    loadedSky->Apply();
    EXPECT_EQ(look.skyMaterial, &mint);

    // Fog only: no sky named, the sky stays.
    GameObject& fogOnly = world.CreateObject("Fog");
    fogOnly.SetActive(false);
    auto* fog = fogOnly.AddComponent<SceneSky>();
    fog->setFog = true;
    fog->fogEnd = 60.0f;
    fogOnly.SetActive(true);
    EXPECT_EQ(look.skyMaterial, &mint);
    EXPECT_EQ(look.fogEnd, 60.0f);
}

}  // namespace
}  // namespace engine
