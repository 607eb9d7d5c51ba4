// What the renderer promises besides the look: batching into instanced draws, which
// renderers it draws, uploads once, no allocation in steady state, exact colours where no
// light touches them (unlit materials, blending, fog), light selection, GPU skinning that
// matches the CPU reference, read-back orientation and the errors of designer data.

#include <stb/stb_image.h>

#include <algorithm>
#include <functional>

#include "engine/graphics/skinned_mesh.h"
#include "engine/particles/particle_system.h"
#include "engine/render/png.h"
#include "engine/ui/label.h"
#include "tests/render/render_fixture.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/engine_world.h"

namespace engine::test {
namespace {

using Rgb = glm::ivec3;

// Drops the alpha byte and widens the channels to int, so Near can subtract two colours without
// wrapping below zero. Row 0 is the top of the picture.
Rgb PixelAt(const Picture& p, int x, int y) {
    const std::uint8_t* c = p.at(x, y);
    return {c[0], c[1], c[2]};
}

// With an even size this is the pixel just right of and below the exact middle: (96, 96) in a 192
// by 192 picture.
Rgb Centre(const Picture& p) {
    return PixelAt(p, p.width / 2, p.height / 2);
}

// Splits 0xRRGGBB into channels with red first: 0x5FB35A becomes (95, 179, 90).
Rgb Bytes(unsigned hex) {
    return {static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
            static_cast<int>(hex & 0xFF)};
}

// a over b with coverage alpha, per channel, as 8-bit values.
Rgb Over(Rgb a, float alpha, Rgb b) {
    // Rounds to the nearest byte instead of truncating. 0xE03A3A at 0.35 over white gives 224 *
    // 0.35 + 255 * 0.65 = 244.15 in red and 186.05 in the other two, so (244, 186, 186).
    return glm::ivec3(glm::round(glm::vec3(a) * alpha + glm::vec3(b) * (1.0f - alpha)));
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 2) {
    const Rgb d = glm::abs(actual - expected);
    // The worst single channel decides, so an error in one channel cannot be averaged away by the
    // other two.
    if (std::max({d.x, d.y, d.z}) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
           << expected.x << ", " << expected.y << ", " << expected.z << ") within " << tolerance;
}

class RenderSystemTest : public RenderTest {
protected:
    // The base SetUp has to run first because it makes the context current and attaches a
    // renderer. The fog is switched off on the fixture's world; tests that build a scene of their
    // own check counts instead of colours.
    void SetUp() override {
        RenderTest::SetUp();
        // Fog far away unless a test wants it: the colours below are exact.
        GraphicsSettings::Of(world).fogEnabled = false;
    }
};

// --- Batching --------------------------------------------------------------------------------

TEST_F(RenderSystemTest, RenderersSharingMeshAndMaterialAreOneInstancedDraw) {
    struct Case {
        const char* why;
        int meshes;
        int materials;
        int objects;
        bool transparent;
        int draws;
    };
    // Objects take mesh i % meshes and material i % materials. Two meshes by three materials
    // therefore reach all six pairs over 12 objects, each twice; two by two would reach just two
    // pairs. With two transparent materials the six objects alternate along the depth, no
    // neighbours match, and each needs its own draw.
    const Case cases[] = {
        {"one mesh, one material: one instanced draw", 1, 1, 12, false, 1},
        {"two materials: a draw each", 1, 2, 12, false, 2},
        {"two meshes by three materials: a draw per pair in use", 2, 3, 12, false, 6},
        {"transparent, one material: neighbours in depth order share a draw", 1, 1, 6, true, 1},
        {"transparent, materials alternating in depth: the order wins over batching", 1, 2, 6, true,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh world per case keeps the objects of earlier cases out of the counts. The
        // fixture's renderer is lent to it for the one step and detached again at the end of the
        // loop body, while the scene still exists.
        RenderWorld scene;
        HeadlessDriver step(scene);
        scene.SetScreenSize(kSize, kSize);
        RenderSystem::Of(scene).Attach(renderer.get());
        std::vector<MeshAsset*> meshes;
        for (int i = 0; i < c.meshes; ++i) {
            auto& mesh = scene.CreateAsset<MeshAsset>("meshes/" + std::to_string(i));
            mesh.parts = {MeshPart{.shape = i == 0 ? PrimitiveShape::Box : PrimitiveShape::Sphere}};
            meshes.push_back(&mesh);
        }
        std::vector<Material*> materials;
        for (int i = 0; i < c.materials; ++i) {
            auto& m = scene.CreateAsset<Material>("materials/" + std::to_string(i));
            m.transparent = c.transparent;
            m.color.a = c.transparent ? 0.5f : 1.0f;
            materials.push_back(&m);
        }
        for (int i = 0; i < c.objects; ++i) {
            GameObject& o = scene.CreateObject("Object");
            // In a column straight ahead of the default camera, one unit further each.
            o.transform().SetPosition({0.0f, 2.0f, 2.0f + static_cast<float>(i)});
            // A unit box shrunk to 0.3 and spaced one unit apart leaves clear gaps, so the depth
            // order that the transparent cases depend on is unambiguous.
            o.transform().SetLocalScale(glm::vec3(0.3f));
            o.AddComponent<MeshFilter>()->mesh = meshes[static_cast<std::size_t>(i % c.meshes)];
            o.AddComponent<MeshRenderer>()->sharedMaterials = {
                materials[static_cast<std::size_t>(i % c.materials)]};
        }
        step.Step();
        const RenderStats& s = renderer->stats();
        EXPECT_EQ(s.meshDraws, c.draws);
        EXPECT_EQ(s.instances, c.objects);
        EXPECT_EQ(s.drawCalls, c.draws + 1) << "the meshes and the sky";
        RenderSystem::Of(scene).Attach(nullptr);
    }
}

TEST_F(RenderSystemTest, EachMaterialSlotOfAMeshIsADrawOfItsOwn) {
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 0.5f, 0.0f});
    auto& mesh = world.CreateAsset<MeshAsset>("meshes/Hydrant");
    mesh.parts = {
        MeshPart{.shape = PrimitiveShape::Cylinder},
        MeshPart{.shape = PrimitiveShape::Sphere, .offset = {0, 0.6f, 0}, .materialSlot = 1}};
    Material& body = Paint(0xE03A3A);
    Material& cap = Paint(0xFFD23F);
    for (int i = 0; i < 3; ++i) AddMesh("Hydrant", mesh, {&body, &cap}, {i - 1.0f, 0.5f, 0.0f});
    // A fourth lists only its first slot: the second draws with the plain default material.
    AddMesh("Bare", mesh, {&body}, {0.0f, 0.5f, 2.0f});
    Frame();
    EXPECT_EQ(renderer->stats().meshDraws, 3) << "body ×4, cap ×3, default cap ×1";
    // Instances are counted per object and material slot, not per object: four objects with two
    // slots each make 8. The bare one shares the body batch through its first slot and adds a
    // batch for its second.
    EXPECT_EQ(renderer->stats().instances, 8);
}

TEST_F(RenderSystemTest, APrivateMaterialCopyLeavesTheSharedBatch) {
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 0.5f, 0.0f});
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    Material& shared = Paint(0xD9914A);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(&AddMesh("Box", box, {&shared}, {i - 1.0f, 0.5f, 0.0f}));
    Frame();
    EXPECT_EQ(renderer->stats().meshDraws, 1);
    // Asking for material() gives this renderer a copy of its own, so the new colour stays off the
    // shared asset. The two outer boxes still share one draw and the middle one adds the second.
    boxes[1]->GetComponent<MeshRenderer>()->material()->color = Color::FromHex(0xFFFFFF);
    Frame();
    EXPECT_EQ(renderer->stats().meshDraws, 2);
}

// --- What is drawn -----------------------------------------------------------------------------

TEST_F(RenderSystemTest, OnlyVisibleRenderersInViewAreDrawn) {
    struct Case {
        const char* why;
        std::function<void(GameObject& box, GameObject& parent, World& world)> change;
        int instances;
        // Counts renderers ruled out by the view alone. One that is disabled, inactive, about to
        // be destroyed or without a mesh is skipped without being counted, hence the zeros in
        // those cases.
        int culled;
    };
    const Case cases[] = {
        {"as built: drawn", [](GameObject&, GameObject&, World&) {}, 1, 0},
        {"renderer disabled",
         [](GameObject& box, GameObject&, World&) {
             box.GetComponent<MeshRenderer>()->SetEnabled(false);
         },
         0, 0},
        {"parent inactive",
         [](GameObject&, GameObject& parent, World&) { parent.SetActive(false); }, 0, 0},
        {"destruction requested this frame",
         [](GameObject& box, GameObject&, World& w) { w.Destroy(box); }, 0, 0},
        {"mesh filter emptied",
         [](GameObject& box, GameObject&, World&) { box.GetComponent<MeshFilter>()->mesh.Reset(); },
         0, 0},
        {"behind the camera: culled",
         [](GameObject& box, GameObject&, World&) {
             // The parent sits at height 1.5, so this puts the box at (0, 2, -20) in the world,
             // behind the default camera that looks along +z.
             box.transform().SetLocalPosition({0.0f, 0.5f, -20.0f});
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderWorld scene;
        HeadlessDriver step(scene);
        scene.SetScreenSize(kSize, kSize);
        RenderSystem::Of(scene).Attach(renderer.get());
        auto& mesh = scene.CreateAsset<MeshAsset>("meshes/Box");
        mesh.parts = {MeshPart{}};
        GameObject& parent = scene.CreateObject("Parent");
        parent.transform().SetPosition({0.0f, 1.5f, 0.0f});
        GameObject& box = scene.CreateObject("Box", &parent);
        box.AddComponent<MeshFilter>()->mesh = &mesh;
        // No material is listed, yet the untouched case expects one instance: a renderer without
        // materials is still drawn.
        box.AddComponent<MeshRenderer>();
        // The change is made before the scene's single step, so the very first rendered frame must
        // already respect it.
        c.change(box, parent, scene);
        step.Step();
        EXPECT_EQ(renderer->stats().instances, c.instances);
        EXPECT_EQ(renderer->stats().culled, c.culled);
        RenderSystem::Of(scene).Attach(nullptr);
    }
}

TEST_F(RenderSystemTest, WithoutACameraTheDefaultOneLooksDownTheTrack) {
    // The default camera stands behind the origin looking along +z: a box ahead of it fills
    // the middle of the picture.
    AddMesh("Box", Primitive(PrimitiveShape::Box), {&Paint(0x5FB35A, MaterialShading::Flat)},
            {0.0f, 2.0f, 0.0f});
    // A flat material takes no light and the fog is off, so the box's own colour must arrive
    // almost unchanged; that tells it apart from the sky without setting up a sun.
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0x5FB35A), 1));
}

TEST_F(RenderSystemTest, MeshesUploadOnceAndAgainWhenRebuilt) {
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 0.5f, 0.0f});
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    MeshAsset& ball = Primitive(PrimitiveShape::Sphere);
    Material& m = Paint(0xD9914A);
    for (int i = 0; i < 4; ++i) AddMesh("Box", i % 2 ? box : ball, {&m}, {i - 1.5f, 0.5f, 0.0f});
    Frame();
    // Four objects share two meshes, and the count follows the meshes. The counter covers one
    // frame, which is why the next frame reads zero.
    EXPECT_EQ(renderer->stats().meshUploads, 2);
    Frame();
    EXPECT_EQ(renderer->stats().meshUploads, 0);
    ball.parts[0].segments = 6;
    // Rebuild follows the edit of the parts. One upload in the next frame shows that the ball was
    // sent again while the untouched box kept its buffers.
    ball.Rebuild();
    Frame();
    EXPECT_EQ(renderer->stats().meshUploads, 1);
}

TEST_F(RenderSystemTest, AFrameInSteadyStateAllocatesNothing) {
    Camera({0.0f, 3.0f, -6.0f}, {0.0f, 0.5f, 2.0f});
    Sun({50.0f, -30.0f, 0.0f});
    Ground();
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    // Paint creates a new material on each call, so these are 20 materials on one mesh. Where i is
    // a multiple of 4 the alpha is 0.35, which makes five boxes transparent and puts both the
    // opaque and the blended path into the measured frames.
    for (int i = 0; i < 20; ++i) {
        AddMesh("Box", box,
                {&Paint(i % 3 ? 0xD9914A : 0x7BC8F6, MaterialShading::Toon, i % 4 ? 1.0f : 0.35f)},
                {static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i / 5)},
                glm::vec3(0.6f), glm::vec3(0.0f), true);
    }
    // A skinned body, a particle stream and a label with an image.
    GameObject& body = world.CreateObject("Body");
    GameObject& rear = world.CreateObject("Rear", &body);
    rear.transform().SetLocalPosition({0.0f, 0.0f, -1.0f});
    GameObject& front = world.CreateObject("Front", &body);
    front.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    auto* skin = body.AddComponent<SkinnedMeshRenderer>();
    skin->mesh = &Primitive(PrimitiveShape::Capsule);
    skin->bones = {&rear, &front};
    skin->Bind();
    auto* stream = world.CreateObject("Stream").AddComponent<ParticleSystem>();
    stream->rateOverTime = 60.0f;
    stream->startLifetime = 1.0f;
    GameObject& canvas = MakeCanvas();
    Fill(UiObject("Heart", canvas, {0.1f, 0.9f}, {100.0f, 100.0f}), 0xFF4F7B, ImageShape::Heart);
    auto* score = UiObject("Score", canvas, {0.3f, 0.9f}, {300.0f, 100.0f}).AddComponent<Label>();
    score->text = "12345";
    score->outlineWidth = 4.0f;

    Frame(30);  // every glyph baked, every buffer grown, the stream at its full count
    // Moved after the warm-up and before counting starts, so the measured frames skin a bent pose
    // and not the one the body was bound in.
    front.transform().SetLocalPosition({0.5f, 0.0f, 1.0f});
    CountAllocations allocations;
    // Calls the renderer directly because Frame() would also step the world and read the pixels
    // into a new Picture, whose own allocations would be counted.
    for (int i = 0; i < 5; ++i) renderer->Render(world);
    EXPECT_EQ(allocations.count(), 0u);
    // These two checks keep the zero above from being met by drawing nothing. The label's five
    // digits make five quads at one per letter, so more than five means there is more on the
    // canvas than the bare digits.
    EXPECT_GT(renderer->stats().particles, 0);
    EXPECT_GT(renderer->stats().uiQuads, 5);
}

// --- Colours ---------------------------------------------------------------------------------

TEST_F(RenderSystemTest, UnlitBlendedAndFoggedColoursAreExact) {
    auto& sky = world.CreateAsset<SkyMaterial>("materials/Sky");
    sky.horizonColor = Color::FromHex(0xE6F4FF);
    GraphicsSettings::Of(world).SetSkyMaterial(&sky);
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 2.0f, 0.0f});
    Sun({50.0f, -30.0f, 0.0f}, 0xFF0000);  // lights nothing below: every material is unlit
    MeshAsset& box = Primitive(PrimitiveShape::Box);
    struct Case {
        const char* why;
        std::function<void()> build;
        Rgb expected;
    };
    const Rgb white = Bytes(0xFFFFFF), red = Bytes(0xE03A3A), blue = Bytes(0x7BC8F6);
    const Case cases[] = {
        {"an unlit material shows its colour",
         [&] {
             AddMesh("Box", box, {&Paint(0x5FB35A, MaterialShading::Flat)}, {0, 2, 0});
         },
         Bytes(0x5FB35A)},
        {"an opaque material ignores its colour's alpha",
         [&] {
             // Paint saw an alpha of 1 and left the transparent flag off. Setting the alpha
             // afterwards on the shared asset itself keeps it opaque, so what counts is the flag
             // and not the alpha value.
             AddMesh("Box", box, {&Paint(0x5FB35A, MaterialShading::Flat)}, {0, 2, 0})
                 .GetComponent<MeshRenderer>()
                 ->sharedMaterial()
                 ->color.a = 0.3f;
         },
         Bytes(0x5FB35A)},
        {"a transparent material blends over what is behind it",
         [&] {
             // Scaled to 3 and centred at z = 3, the wall's front face lies at z = 1.5, behind the
             // glass that ends at z = 0.5. The expected blend is (244, 186, 186).
             AddMesh("Wall", box, {&Paint(0xFFFFFF, MaterialShading::Flat)}, {0, 2, 3},
                     glm::vec3(3.0f));
             AddMesh("Glass", box, {&Paint(0xE03A3A, MaterialShading::Flat, 0.35f)}, {0, 2, 0});
         },
         Over(red, 0.35f, white)},
        {"transparent surfaces blend back to front, whatever their creation order",
         [&] {
             AddMesh("Wall", box, {&Paint(0xFFFFFF, MaterialShading::Flat)}, {0, 2, 4},
                     glm::vec3(3.0f));
             // The near box is created first on purpose, so drawing in creation order would fail.
             // Back to front gives about (207, 143, 155); the reverse would give about (182, 179,
             // 202), far outside the tolerance.
             AddMesh("Near", box, {&Paint(0xE03A3A, MaterialShading::Flat, 0.5f)}, {0, 2, 0});
             AddMesh("Far", box, {&Paint(0x7BC8F6, MaterialShading::Flat, 0.5f)}, {0, 2, 1.5f});
         },
         Over(red, 0.5f, Over(blue, 0.5f, white))},
        {"past the fog's end a surface is the sky's horizon colour",
         [&] {
             GraphicsSettings::Of(world).fogEnabled = true;
             GraphicsSettings::Of(world).fogStart = 2.0f;
             GraphicsSettings::Of(world).fogEnd = 20.0f;
             // The camera is at z = -6 and the box's front face at z = 35, so the surface is 41
             // units away, well past the fog's end at 20.
             AddMesh("Far", box, {&Paint(0xE03A3A, MaterialShading::Flat)}, {0, 2, 40},
                     glm::vec3(10.0f));
         },
         Bytes(0xE6F4FF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.build();
        EXPECT_TRUE(Near(Centre(Frame()), c.expected));
        // Clear the stage for the next case.
        for (const auto& root : world.activeScene().roots()) {
            // Picks roots with a mesh renderer, so the camera objects and the sun stay for the
            // next case.
            if (root->GetComponent<MeshRenderer>()) world.Destroy(*root);
        }
        GraphicsSettings::Of(world).fogEnabled = false;
        // Gives the world a frame to carry out the requested destructions before the next case
        // builds its boxes in the same place.
        driver.Step();
    }
}

TEST_F(RenderSystemTest, TheMostRecentlyEnabledSunLightsTheScene) {
    // Seen from straight above, a white toon box's top faces a sun shining straight down:
    // fully in its light band, so its colour is the sun's.
    Camera({0.0f, 8.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    AddMesh("Box", Primitive(PrimitiveShape::Box), {&Paint(0xFFFFFF)}, {0, 0.5f, 0},
            {4.0f, 1.0f, 4.0f});
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0xFFFFFF))) << "no sun: the default white light";
    // A pitch of 90 degrees points the light straight down, square onto the box's top. White paint
    // times the sun's colour is the sun's colour, so the centre pixel tells which sun is in use.
    Light* a = Sun({90.0f, 0.0f, 0.0f}, 0xFFD23F);
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0xFFD23F)));
    Light* b = Sun({90.0f, 0.0f, 0.0f}, 0x7BC8F6);
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0x7BC8F6))) << "the later one wins";
    b->SetEnabled(false);
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0xFFD23F))) << "back to the earlier one";
    // The other sun was switched off through its component, this one through its object; both ways
    // must take a light out of the selection. With none left the default white light returns.
    a->gameObject().SetActive(false);
    EXPECT_TRUE(Near(Centre(Frame()), Bytes(0xFFFFFF)));
}

TEST_F(RenderSystemTest, AVignetteIsClearInTheMiddleAndItsColourAtTheEdges) {
    // The red hit indicator over a white screen: the middle stays white, the edges and the
    // corners take the image's colour (times its alpha), and the red share only grows on the
    // way out from the middle.
    GameObject& canvas = MakeCanvas();
    Fill(UiFill("Screen", canvas), 0xFFFFFF);
    // Created after the white screen under the same canvas, so it is drawn over it; the expected
    // colours depend on that order.
    Image* vignette = Fill(UiFill("Red Indicator", canvas), 0xFF0000, ImageShape::Vignette);
    const Rgb white = Bytes(0xFFFFFF), red = Bytes(0xFF0000);
    const int mid = kSize / 2, last = kSize - 1;
    for (float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        vignette->color.a = alpha;
        const Picture p = Frame();
        const Rgb edge = Over(red, alpha, white);
        EXPECT_TRUE(Near(Centre(p), white));
        // 192 / 5 is 38, so this samples x = 58, well away from the middle but still where the
        // vignette must not show.
        EXPECT_TRUE(Near(PixelAt(p, mid - kSize / 5, mid), white)) << "inside the clear ellipse";
        EXPECT_TRUE(Near(PixelAt(p, 0, mid), edge)) << "left edge";
        EXPECT_TRUE(Near(PixelAt(p, last, mid), edge)) << "right edge";
        EXPECT_TRUE(Near(PixelAt(p, mid, 0), edge)) << "top edge";
        EXPECT_TRUE(Near(PixelAt(p, 0, last), edge)) << "corner";
        for (int x = mid; x > 0; --x) {
            // White and red differ in green and blue, so falling green means growing red. The walk
            // goes from the middle to the left edge and stops at x = 1, as each step also reads x
            // - 1.
            ASSERT_GE(PixelAt(p, x, mid).y, PixelAt(p, x - 1, mid).y) << "at x " << x;
        }
    }
    vignette->color.a = 0.0f;
    const Picture clear = Frame();
    EXPECT_TRUE(Near(PixelAt(clear, 0, mid), white)) << "at rest it shows nothing";
}

// --- Skinning --------------------------------------------------------------------------------

// The pixels' bounding box where two pictures differ.
struct Box2 {
    // Starts inside out, so the first point added sets both corners. If nothing is added the box
    // stays inverted, with max below min, and cannot pass for a real outline.
    glm::ivec2 min{1 << 20};
    glm::ivec2 max{-1};
};
// The pictures must have the same size, since the loops run over the first one's. A difference in
// a single channel counts, and both corners of the result are inclusive.
Box2 DifferenceBounds(const Picture& a, const Picture& b) {
    Box2 box;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (PixelAt(a, x, y) == PixelAt(b, x, y)) continue;
            box.min = glm::min(box.min, glm::ivec2(x, y));
            box.max = glm::max(box.max, glm::ivec2(x, y));
        }
    }
    return box;
}

TEST_F(RenderSystemTest, SkinnedMeshesBendOnTheGpuAsTheCpuReferenceDoes) {
    UseTarget(kSize, kSize, 0);  // no multisampling: a silhouette is exactly its pixels
    CameraBrain* brain = Camera({0.0f, 9.0f, 0.5f}, {0.0f, 0.0f, 0.5f});
    GameObject& body = world.CreateObject("Body");
    // The uneven scale makes the body's own matrix matter: the bones are its children, and the
    // reference vertices below must go through the same matrix to land where the GPU draws them.
    body.transform().SetLocalScale({1.0f, 1.0f, 1.5f});
    GameObject& rear = world.CreateObject("Rear", &body);
    rear.transform().SetLocalPosition({0.0f, 0.0f, -1.0f});
    GameObject& front = world.CreateObject("Front", &body);
    front.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    auto& mesh = world.CreateAsset<MeshAsset>("meshes/DogBody");
    // The quarter turn about x lays the capsule along z, the line on which the two bones sit.
    mesh.parts = {MeshPart{.shape = PrimitiveShape::Capsule,
                           .rotation = {90.0f, 0.0f, 0.0f},
                           .segments = 16,
                           .rings = 8,
                           .length = 2.0f}};
    auto* skin = body.AddComponent<SkinnedMeshRenderer>();
    skin->mesh = &mesh;
    skin->bones = {&rear, &front};
    skin->sharedMaterials = {&Paint(0xD9914A, MaterialShading::Flat)};
    // Binding must come while the bones are still in their rest places; the moves made after it
    // are what bends the mesh.
    skin->Bind();
    // The rigs part: the rear point goes left, the front point right and turns.
    rear.transform().SetLocalPosition({-0.6f, 0.0f, -1.0f});
    front.transform().SetLocalPosition({1.4f, 0.0f, 1.0f});
    front.transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});

    const Picture bent = Frame();
    // With the renderer off the same view shows just the background, so the pixels that differ are
    // the body's silhouette.
    skin->SetEnabled(false);
    const Picture empty = Frame();
    const Box2 drawn = DifferenceBounds(bent, empty);

    // Where the CPU reference puts the vertices, projected through the same camera.
    const MeshData& reference = skin->SkinnedMesh();
    const glm::mat4 model = body.transform().LocalToWorld();
    Box2 expected;
    for (const glm::vec3& v : reference.positions) {
        const glm::vec3 s = brain->WorldToScreen(glm::vec3(model * glm::vec4(v, 1.0f)));
        // The camera's screen y grows upwards while picture rows count from the top, hence the
        // flip: a point at three quarters of the screen's height lands at (1 - 0.75) * 192 = row
        // 48.
        const glm::vec2 px(s.x / world.screenSize().x * kSize,
                           (1.0f - s.y / world.screenSize().y) * kSize);
        expected.min = glm::min(expected.min, glm::ivec2(glm::floor(px)));
        expected.max = glm::max(expected.max, glm::ivec2(glm::floor(px)));
    }
    // One pixel of slack is needed because a pixel is filled only if its centre is covered. A
    // right edge at 40.2 floors to column 40, but that column's centre is at 40.5, so the last
    // drawn column is 39.
    EXPECT_LE(glm::abs(drawn.min.x - expected.min.x), 1);
    EXPECT_LE(glm::abs(drawn.max.x - expected.max.x), 1);
    EXPECT_LE(glm::abs(drawn.min.y - expected.min.y), 1);
    EXPECT_LE(glm::abs(drawn.max.y - expected.max.y), 1);
    // Guards against both sides agreeing on an unbent body. From 9 units away a 60 degree view
    // shows about 10.4 units, or 18 pixels a unit, so the bones alone are about 37 pixels apart
    // before the body's thickness is added.
    EXPECT_GT(expected.max.x - expected.min.x, 40) << "the bend spreads the body sideways";
}

// --- Read-back -------------------------------------------------------------------------------

TEST_F(RenderSystemTest, PicturesReadBackTopRowFirst) {
    GameObject& canvas = MakeCanvas();
    GameObject& top = UiFill("Top", canvas);
    // UI anchors grow upwards, so raising the lower anchor to 0.5 keeps the upper half; the other
    // rectangle lowers its upper anchor to keep the lower half.
    top.GetComponent<UIRect>()->anchorMin = {0.0f, 0.5f};
    Fill(top, 0xE03A3A);
    GameObject& bottom = UiFill("Bottom", canvas);
    bottom.GetComponent<UIRect>()->anchorMax = {1.0f, 0.5f};
    Fill(bottom, 0x7BC8F6);
    const Picture p = Frame();
    EXPECT_EQ(PixelAt(p, 0, 0), Bytes(0xE03A3A));
    EXPECT_EQ(PixelAt(p, 0, p.height - 1), Bytes(0x7BC8F6));
    EXPECT_EQ(p.at(0, 0)[3], 255) << "pictures are opaque";

    // The PNG keeps that order.
    const std::vector<std::uint8_t> png = EncodePng(p.width, p.height, p.rgba);
    // Four channels are requested from the decoder, so the data has four bytes a pixel whatever n
    // reports about the file. The first three bytes are then the red, green and blue of the top
    // left pixel.
    int w = 0, h = 0, n = 0;
    unsigned char* decoded =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    EXPECT_EQ(Rgb(decoded[0], decoded[1], decoded[2]), Bytes(0xE03A3A));
    stbi_image_free(decoded);
}

// --- Errors of designer data -------------------------------------------------------------------

TEST_F(RenderSystemTest, BadTextureAndFontNamesAreReportedOnceAndDrawPlainly) {
    Camera({0.0f, 2.0f, -6.0f}, {0.0f, 2.0f, 0.0f});
    Material& plain = Paint(0x5FB35A, MaterialShading::Flat);
    AddMesh("Box", Primitive(PrimitiveShape::Box), {&plain}, {0, 2, 0});
    const Rgb untextured = Centre(Frame());

    plain.mainTexture = "marble";
    // Three frames instead of one, so a warning repeated on each frame would show up in the log
    // check at the end.
    EXPECT_EQ(Centre(Frame(3)), untextured) << "an unknown texture draws as none";

    GameObject& canvas = MakeCanvas();
    auto* missing = UiObject("Missing", canvas, {0.5f, 0.8f}, {800, 200}).AddComponent<Label>();
    missing->text = "Missing";
    missing->font = "fonts/Missing.ttf";
    auto* notAFont = UiObject("NotAFont", canvas, {0.5f, 0.2f}, {800, 200}).AddComponent<Label>();
    notAFont->text = "Not a font";
    // A name that leads to a file which is no font, unlike the missing one above; the two failures
    // have messages of their own.
    notAFont->font = "build.json";
    Frame(3);
    // "Missing" has 7 letters and "Not a font" has 8 without its spaces, which make no quads: 15
    // together.
    EXPECT_EQ(renderer->stats().uiQuads, 15) << "both labels draw in the built-in font, a quad "
                                                "per letter";

    std::vector<std::string> warnings, errors;
    for (const auto& r : log.records()) {
        // Records of other subsystems are left out. Whatever the renderer logs below error level
        // lands in the warnings, so an extra message of any lower level fails the comparison too.
        if (r.subsystem != "render") continue;
        (r.level == LogLevel::Error ? errors : warnings).push_back(r.text);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "There is no texture named \"marble\"; its materials draw untextured"});
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Cannot read the font \"fonts/Missing.ttf\"; its labels draw in the "
                          "built-in font",
                          "The font \"build.json\" is unusable (not a TrueType font); its labels "
                          "draw in the built-in font"}));
}

TEST_F(RenderSystemTest, AnOffscreenTargetNeedsAPositiveSize) {
    // One zero side is enough to be refused. The failure comes back as a result whose text names
    // the size asked for.
    const Result<void> r = renderer->SetOffscreenTarget(0, 64);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "an offscreen target needs a positive size, not 0x64");
}

}  // namespace
}  // namespace engine::test
