// Golden images of small scenes, one per thing the renderer draws. Each picture was looked at
// by eye when it was stored; the comparison then guards it against drift.

#include "engine/graphics/skinned_mesh.h"
#include "engine/graphics/sky.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/render/render_fixture.h"

namespace engine::test {
namespace {

using GoldenTest = RenderTest;

// Toon boxes and spheres on the track under a sun: the light bands, the rim, flat facets
// beside smooth curves, an unlit (flat-shaded) pipe, blob shadows, and two boxes sharing a
// mesh and a material.
TEST_F(GoldenTest, LitBoxes) {
    Camera({0.0f, 4.0f, -7.0f}, {0.0f, 0.6f, 1.5f});
    Sun({50.0f, -30.0f, 0.0f});
    Ground();
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    Material& body = Paint(0xD9914A);
    AddMesh("Box A", box, {&body}, {-1.6f, 0.5f, 1.0f}, glm::vec3(1.0f), {0.0f, 25.0f, 0.0f}, true);
    AddMesh("Box B", box, {&body}, {1.7f, 0.5f, 2.5f}, glm::vec3(1.0f), {0.0f, -15.0f, 0.0f}, true);
    AddMesh("Ball", Primitive(PrimitiveShape::Sphere), {&Paint(0xE84A5F, MaterialShading::Smooth)},
            {0.2f, 0.7f, 0.2f}, glm::vec3(1.4f), glm::vec3(0.0f), true);
    AddMesh("Facets", Primitive(PrimitiveShape::Sphere, false, 10, 6), {&Paint(0x7BC8F6)},
            {0.6f, 0.6f, 3.8f}, glm::vec3(1.2f), glm::vec3(0.0f), true);
    AddMesh("Pipe", Primitive(PrimitiveShape::Cylinder), {&Paint(0x5FB35A, MaterialShading::Flat)},
            {-1.0f, 1.0f, 4.5f}, {0.7f, 2.0f, 0.7f});
    const Picture p = Frame();
    EXPECT_TRUE(MatchesGolden("lit_boxes", p));
    EXPECT_EQ(renderer->stats().blobShadows, 4);
}

// The dog's transparent look over an opaque hydrant: two transparent spheres (the nearer one
// created first, so only sorting puts it on top) over an opaque box, over the sky.
TEST_F(GoldenTest, TransparentOverOpaque) {
    Camera({0.0f, 1.5f, -5.0f}, {0.0f, 1.0f, 0.0f});
    Sun({45.0f, -20.0f, 0.0f});
    AddMesh("Hydrant", Primitive(PrimitiveShape::Box), {&Paint(0xE03A3A)}, {0.7f, 1.0f, 2.0f},
            glm::vec3(1.4f), {0.0f, 30.0f, 0.0f});
    MeshAsset& sphere = Primitive(PrimitiveShape::Sphere);
    AddMesh("Near", sphere, {&Paint(0xD9914A, MaterialShading::Toon, 0.35f)}, {-0.5f, 0.9f, -0.5f},
            glm::vec3(1.6f));
    AddMesh("Far", sphere, {&Paint(0x7BC8F6, MaterialShading::Toon, 0.35f)}, {0.3f, 1.3f, 0.8f},
            glm::vec3(1.8f));
    EXPECT_TRUE(MatchesGolden("transparent_over_opaque", Frame()));
}

// A sunset sky filling the view from the horizon up, the camera tilted up a little.
TEST_F(GoldenTest, Sky) {
    auto& sunset = world.CreateAsset<SkyMaterial>("materials/Sunset");
    sunset.horizonColor = Color::FromHex(0xFFE3C8);
    sunset.middleColor = Color::FromHex(0xFFB5A0);
    sunset.zenithColor = Color::FromHex(0xB07CC8);
    sunset.middleHeight = 0.35f;
    GraphicsSettings::Of(world).SetSkyMaterial(&sunset);
    Camera({0.0f, 1.0f, 0.0f}, {0.0f, 5.0f, 10.0f});
    EXPECT_TRUE(MatchesGolden("sky", Frame()));
}

// Boxes along a long track fade into the horizon colour of the morning sky with distance.
TEST_F(GoldenTest, Fog) {
    auto& morning = world.CreateAsset<SkyMaterial>("materials/Morning");
    morning.horizonColor = Color::FromHex(0xE6F4FF);
    morning.middleColor = Color::FromHex(0xAEDCFF);
    morning.zenithColor = Color::FromHex(0x4FA8EE);
    GraphicsSettings& look = GraphicsSettings::Of(world);
    look.SetSkyMaterial(&morning);
    look.fogStart = 10.0f;
    look.fogEnd = 70.0f;
    Camera({0.0f, 3.0f, -4.0f}, {0.0f, 1.0f, 20.0f});
    Sun({50.0f, -30.0f, 0.0f});
    Ground(0xF4EDE4, 10.0f, 200.0f, 90.0f);
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    Material& hydrant = Paint(0xE03A3A);
    for (int i = 0; i < 5; ++i) {
        const float z = 6.0f + 16.0f * static_cast<float>(i);
        AddMesh("Box", box, {&hydrant}, {(i % 2 ? 1.5f : -1.5f), 1.0f, z}, glm::vec3(2.0f));
    }
    EXPECT_TRUE(MatchesGolden("fog", Frame()));
}

// A title in the UI font with its outline, and a wrapped line under it, on a plain panel.
TEST_F(GoldenTest, TextLabel) {
    GameObject& canvas = MakeCanvas();
    Fill(UiFill("Panel", canvas), 0x7BC8F6);
    auto* title = UiObject("Title", canvas, {0.5f, 0.62f}, {1000.0f, 300.0f}).AddComponent<Label>();
    title->text = "Dog Run";
    title->fontSize = 240.0f;
    title->outlineWidth = 14.0f;
    auto* hint = UiObject("Hint", canvas, {0.5f, 0.3f}, {760.0f, 300.0f}).AddComponent<Label>();
    hint->text = "Hold and drag to steer";
    hint->fontSize = 110.0f;
    hint->wordWrap = true;
    hint->color = Color::FromHex(0x3A2C5A);
    EXPECT_TRUE(MatchesGolden("text_label", Frame()));
}

// Confetti: a seeded burst of 40 particles in three palette colours, 24 frames after it
// began, falling under gravity.
TEST_F(GoldenTest, ParticleBurst) {
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 1.5f, 0.0f});
    GameObject& o = world.CreateObject("Confetti");
    auto* confetti = o.AddComponent<ParticleSystem>();
    confetti->playOnEnable = false;
    confetti->looping = false;
    confetti->duration = 1.0f;
    confetti->rateOverTime = 0.0f;
    confetti->bursts = {{0.0f, 40}};
    confetti->startLifetime = 3.0f;
    confetti->startSpeed = 5.0f;
    confetti->speedRandomness = 0.4f;
    confetti->startSize = 0.3f;
    confetti->coneAngle = 35.0f;
    confetti->gravity = 6.0f;
    confetti->startColors = {Color::FromHex(0xE84A5F), Color::FromHex(0xFFD23F),
                             Color::FromHex(0x7BC8F6)};
    confetti->randomSeed = 7;
    confetti->Play();
    const Picture p = Frame(24);
    EXPECT_EQ(renderer->stats().particles, 40);
    EXPECT_TRUE(MatchesGolden("particle_burst", p));
}

// Every image shape on a dark panel: rectangle, rounded rectangle, circle (an ellipse in a
// wide rectangle), heart; and a rounded progress bar filled to 60 %.
TEST_F(GoldenTest, UiShapes) {
    GameObject& canvas = MakeCanvas();
    Fill(UiFill("Panel", canvas), 0x3A2C5A);
    Fill(UiObject("Rectangle", canvas, {0.27f, 0.75f}, {380.0f, 300.0f}), 0xFFD23F);
    Fill(UiObject("Rounded", canvas, {0.73f, 0.75f}, {380.0f, 300.0f}), 0x7BC8F6,
         ImageShape::RoundedRectangle)
        ->cornerRadius = 90.0f;
    Fill(UiObject("Circle", canvas, {0.27f, 0.38f}, {420.0f, 300.0f}), 0x8CD47E,
         ImageShape::Circle);
    Fill(UiObject("Heart", canvas, {0.73f, 0.38f}, {360.0f, 330.0f}), 0xFF4F7B, ImageShape::Heart);
    GameObject& bar = UiObject("Bar", canvas, {0.5f, 0.1f}, {900.0f, 80.0f});
    Fill(bar, 0xFFFFFF, ImageShape::RoundedRectangle, 0.3f)->cornerRadius = 40.0f;
    Image* progress = Fill(UiFill("Progress", bar), 0xFFFFFF, ImageShape::RoundedRectangle);
    progress->cornerRadius = 40.0f;
    progress->fillAmount = 0.6f;
    EXPECT_TRUE(MatchesGolden("ui_shapes", Frame()));
}

// Two "Next" buttons; the left one is held down and shows its pressed look (smaller, tinted),
// label included.
TEST_F(GoldenTest, PressedButton) {
    GameObject& canvas = MakeCanvas();
    Fill(UiFill("Panel", canvas), 0xFFF4E6);
    for (float x : {0.27f, 0.73f}) {
        GameObject& button = UiObject("Button", canvas, {x, 0.5f}, {420.0f, 260.0f});
        Fill(button, 0xFF4F7B, ImageShape::RoundedRectangle)->cornerRadius = 70.0f;
        button.AddComponent<Button>();
        auto* caption = UiFill("Caption", button).AddComponent<Label>();
        caption->text = "Next";
        caption->fontSize = 120.0f;
        caption->outlineWidth = 8.0f;
    }
    driver.PointerDown({0.27f * kSize, 0.5f * kSize});
    const Picture p = Frame();
    EXPECT_TRUE(MatchesGolden("pressed_button", p));
}

// Procedural textures with scale and offset: a checkered track repeated along its length and
// shifted by a quarter tile, a box in lane stripes.
TEST_F(GoldenTest, TexturedMaterials) {
    Camera({0.0f, 5.0f, -5.0f}, {0.0f, 0.0f, 4.0f});
    Sun({60.0f, -20.0f, 0.0f});
    Material& track = Paint(0xF4EDE4);
    track.mainTexture = "checker";
    track.mainTextureScale = {3.0f, 3.0f};
    track.mainTextureOffset = {0.25f, 0.0f};
    AddMesh("Track", Primitive(PrimitiveShape::Box), {&track}, {0.0f, -0.05f, 5.0f},
            {10.0f, 0.1f, 16.0f});
    Material& lane = Paint(0xFFD23F);
    lane.mainTexture = "stripes";
    lane.mainTextureScale = {2.0f, 1.0f};
    AddMesh("Crate", Primitive(PrimitiveShape::Box), {&lane}, {0.0f, 1.0f, 3.0f}, glm::vec3(2.0f),
            {0.0f, 20.0f, 0.0f});
    EXPECT_TRUE(MatchesGolden("textured_materials", Frame()));
}

}  // namespace
}  // namespace engine::test
