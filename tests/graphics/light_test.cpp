// Lights switched by activating their rigs, and their directions.

#include "engine/graphics/light.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

/// The game rig (on) and the end rig (off), each with a sun and an ambient light.
class LightRigTest : public ::testing::Test {
protected:
    // The game lights are added first, sun before sky, because the list of active lights is
    // compared in exactly that order.
    LightRigTest() {
        Log::SetConsoleEnabled(false);
        gameSun = AddLight(gameRig, LightType::Directional);
        gameSky = AddLight(gameRig, LightType::Ambient);
        // The end rig is switched off before it gets its lights, so they are not listed until the
        // rig is activated.
        endRig.SetActive(false);
        endSun = AddLight(endRig, LightType::Directional);
        endSky = AddLight(endRig, LightType::Ambient);
        endSky->color = Color::FromHex(0xFFB5C2);
        endSky->intensity = 0.5f;
    }
    ~LightRigTest() override { Log::SetConsoleEnabled(true); }

    static Light* AddLight(GameObject& rig, LightType type) {
        auto* light = rig.AddComponent<Light>();
        light->type = type;
        return light;
    }
    GraphicsSettings& look() { return GraphicsSettings::Of(world); }

    // The world is declared before the rig references because their initialisers create objects in
    // it.
    engine::test::EngineWorld world;
    GameObject& gameRig = world.CreateObject("GameLight");
    GameObject& endRig = world.CreateObject("EndLight");
    Light* gameSun = nullptr;
    Light* gameSky = nullptr;
    Light* endSun = nullptr;
    Light* endSky = nullptr;
};

TEST_F(LightRigTest, TheMostRecentlyActivatedRigLights) {
    // No frame has run yet: a light counts as soon as it is added to an active rig.
    EXPECT_EQ(look().MainLight(), gameSun);
    EXPECT_EQ(look().activeLights(), (std::vector<Light*>{gameSun, gameSky}));

    // SwitchLighting at the finish.
    gameRig.SetActive(false);
    endRig.SetActive(true);
    EXPECT_EQ(look().MainLight(), endSun);
    // The end sky's colour times its intensity of 0.5, which is about (0.5, 0.355, 0.380).
    EXPECT_EQ(look().Ambient(), glm::vec3(1.0f, 0xB5 / 255.0f, 0xC2 / 255.0f) * 0.5f);

    // Both on: the one switched on last wins.
    gameRig.SetActive(true);
    EXPECT_EQ(look().MainLight(), gameSun);
    // Switching a rig back on puts its lights at the end of the list, and the main light is the
    // last directional one there.
    EXPECT_EQ(look().activeLights(), (std::vector<Light*>{endSun, endSky, gameSun, gameSky}));
    gameRig.SetActive(false);
    EXPECT_EQ(look().MainLight(), endSun) << "the other rig is still on";

    // Everything off: no sun, and the settings' own ambient.
    endRig.SetActive(false);
    EXPECT_EQ(look().MainLight(), nullptr);
    const Color a = look().ambientColor;
    EXPECT_EQ(look().Ambient(), glm::vec3(a.r, a.g, a.b) * look().ambientIntensity);
}

TEST_F(LightRigTest, DisabledAndDestroyedLightsGoOut) {
    gameSun->SetEnabled(false);
    EXPECT_EQ(look().MainLight(), nullptr);
    gameSun->SetEnabled(true);
    EXPECT_EQ(look().MainLight(), gameSun);

    world.Destroy(gameRig);
    EXPECT_TRUE(look().activeLights().empty()) << "gone as soon as destruction is requested";
    // The step carries out the requested destruction, and the list must still be empty afterwards.
    HeadlessDriver(world).Step();
    EXPECT_TRUE(look().activeLights().empty());
}

TEST(LightTest, ADirectionalLightShinesAlongItsObjectsForwardAxis) {
    Log::SetConsoleEnabled(false);
    engine::test::EngineWorld world;
    GameObject& rig = world.CreateObject("Rig");
    GameObject& sunObject = world.CreateObject("Sun", &rig);
    auto* sun = sunObject.AddComponent<Light>();
    struct Case {
        const char* why;
        glm::vec3 rigEuler;
        glm::vec3 ownEuler;
        glm::vec3 direction;
    };
    // The fourth case fixes the order of the turns. The light's own pitch takes +z to -y and the
    // rig's turn about y leaves that alone. Taken the other way round, +z would go to +x and stay
    // there.
    const Case cases[] = {
        {"unturned: along +z", {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"pitched down 90 degrees", {0, 0, 0}, {90, 0, 0}, {0, -1, 0}},
        {"turned 90 degrees about y", {0, 0, 0}, {0, 90, 0}, {1, 0, 0}},
        {"the rig's turn counts too", {0, 90, 0}, {90, 0, 0}, {0, -1, 0}},
        {"rig and light turns add up", {0, 45, 0}, {0, 45, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both objects' angles are set in every case, so no turn carries over from the case
        // before.
        rig.transform().SetLocalEulerAngles(c.rigEuler);
        sunObject.transform().SetLocalEulerAngles(c.ownEuler);
        EXPECT_NEAR(glm::distance(sun->direction(), c.direction), 0.0f, 1e-5f);
    }
    sun->color = Color(1.0f, 0.5f, 0.25f);
    sun->intensity = 2.0f;
    // Radiance is colour times intensity. These products are exact in floating point, so they can
    // be compared without a tolerance.
    EXPECT_EQ(sun->radiance(), glm::vec3(2.0f, 1.0f, 0.5f));
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
