#pragma once
// Small scenes built in code and rendered offscreen at a fixed size: one EGL surfaceless
// context for the whole test program, a fresh world and renderer per test.
//
//   TEST_F(RenderTest, Something) {
//       Camera({0, 3, -6}, {0, 0.5f, 0});
//       Sun({50, -30, 0});
//       AddMesh("Box", Primitive(PrimitiveShape::Box), {&Paint(0xD9914A)}, {0, 0.5f, 0});
//       Picture p = Frame();     // one world frame; the renderer draws in its render phase
//   }

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_pose.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"
#include "engine/graphics/light.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "tests/render/golden.h"
#include "tests/support/engine_world.h"
#include "tests/support/test_world.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder (for the UI font)"
#endif

namespace engine::test {

/// A world as the drawing programs start it: the engine's systems and the renderer.
class RenderWorld : public engine::test::EngineWorld {
public:
    RenderWorld() { AddSystem<RenderSystem>(); }
};

class RenderTest : public ::testing::Test {
public:
    // Tests derive pixel positions from this, and MatchesGolden rejects a golden of another size,
    // so a new value means storing the goldens again.
    static constexpr int kSize = 192;

    static void SetUpTestSuite() {
        auto created = OffscreenContext::Create();
        ASSERT_TRUE(created) << created.error();
        context_ = std::move(created.value());
    }
    static void TearDownTestSuite() { context_.reset(); }

protected:
    void SetUp() override {
        // The context must be current before UseTarget creates the renderer and its target.
        context_->MakeCurrent();
        UseTarget(kSize, kSize);
    }

    void TearDown() override {
        // `renderer` is declared after `world` and so is destroyed first; detaching here keeps the
        // world from holding a pointer to a dead renderer. It is null when creation failed.
        if (renderer) RenderSystem::Of(world).Attach(nullptr);
    }

    /// A new renderer drawing into an offscreen target of this size; the world's screen too.
    void UseTarget(int width, int height, int samples = 4) {
        // Assigning the new renderer below destroys the old one, so the world lets go of it first.
        // A test may call this again to change the size or the sample count.
        if (renderer) RenderSystem::Of(world).Attach(nullptr);
        RenderSettings settings;
        settings.files = std::make_shared<FolderSource>(DOGRUN_CONTENT_DIR);
        auto created = FrameRenderer::Create(settings);
        ASSERT_TRUE(created) << created.error();
        renderer = std::move(created.value());
        ASSERT_TRUE(renderer->SetOffscreenTarget(width, height, samples));
        world.SetScreenSize(width, height);
        RenderSystem::Of(world).Attach(renderer.get());
    }

    /// Runs `frames` world frames (the last one renders) and reads the picture back.
    Picture Frame(int frames = 1) {
        driver.Step(frames);
        return Pixels();
    }
    /// The last frame's picture.
    Picture Pixels() {
        Picture p;
        const glm::ivec2 size = renderer->targetSize();
        p.width = size.x;
        p.height = size.y;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return a picture.
        EXPECT_TRUE(renderer->ReadPixels(p.rgba));
        return p;
    }

    // --- Scene pieces -------------------------------------------------------------------------

    /// The main camera filming through a fixed virtual camera at `position` looking at
    /// `target`.
    CameraBrain* Camera(glm::vec3 position, glm::vec3 target, float fieldOfView = 60.0f) {
        // The position and the view go on the virtual camera's object; the brain is returned
        // because it answers questions such as WorldToScreen. `target` must differ from
        // `position`, as their difference is the viewing direction.
        auto* brain = world.CreateObject("Main Camera").AddComponent<CameraBrain>();
        GameObject& o = world.CreateObject("Camera");
        o.transform().SetPosition(position);
        o.transform().SetRotation(LookRotation(target - position));
        o.AddComponent<VirtualCamera>()->fieldOfView = fieldOfView;
        return brain;
    }

    // The direction comes from the object's rotation alone, in degrees: {90, 0, 0} shines straight
    // down.
    Light* Sun(glm::vec3 euler, unsigned rgb = 0xFFFFFF, float intensity = 1.0f) {
        GameObject& o = world.CreateObject("Sun");
        o.transform().SetLocalEulerAngles(euler);
        auto* light = o.AddComponent<Light>();
        light->type = LightType::Directional;
        light->color = Color::FromHex(rgb);
        light->intensity = intensity;
        return light;
    }

    Light* Ambient(unsigned rgb, float intensity = 1.0f) {
        GameObject& o = world.CreateObject("Ambient");
        auto* light = o.AddComponent<Light>();
        light->type = LightType::Ambient;
        light->color = Color::FromHex(rgb);
        light->intensity = intensity;
        return light;
    }

    Material& Paint(unsigned rgb, MaterialShading shading = MaterialShading::Toon,
                    float alpha = 1.0f) {
        // The counter is shared with Primitive and rises before use, so a Paint followed by a
        // Primitive makes materials/M1 and meshes/P2, and no path repeats within a test.
        auto& m = world.CreateAsset<Material>("materials/M" + std::to_string(++assetCount_));
        m.color = Color::FromHex(rgb, alpha);
        m.shading = shading;
        m.transparent = alpha < 1.0f;
        return m;
    }

    MeshAsset& Primitive(PrimitiveShape shape, bool smooth = true, int segments = 24,
                         int rings = 12) {
        auto& mesh = world.CreateAsset<MeshAsset>("meshes/P" + std::to_string(++assetCount_));
        MeshPart part;
        part.shape = shape;
        part.smooth = smooth;
        part.segments = segments;
        part.rings = rings;
        mesh.parts = {part};
        return mesh;
    }

    GameObject& AddMesh(const std::string& name, MeshAsset& mesh, std::vector<Material*> materials,
                        glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f),
                        glm::vec3 euler = glm::vec3(0.0f), bool blobShadow = false) {
        GameObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        o.transform().SetLocalEulerAngles(euler);
        o.AddComponent<MeshFilter>()->mesh = &mesh;
        auto* r = o.AddComponent<MeshRenderer>();
        // The order of the list matters: entry 0 serves the mesh's material slot 0, entry 1 slot
        // 1.
        for (Material* m : materials) r->sharedMaterials.emplace_back(m);
        r->castBlobShadow = blobShadow;
        return o;
    }

    /// A full-screen canvas.
    GameObject& MakeCanvas() {
        GameObject& o = world.CreateObject("Canvas");
        o.AddComponent<engine::Canvas>();
        return o;
    }

    /// A UI object under `parent` with a rectangle anchored at one point (pixels, logical).
    GameObject& UiObject(const std::string& name, GameObject& parent, glm::vec2 anchor,
                         glm::vec2 size, glm::vec2 offset = glm::vec2(0.0f)) {
        GameObject& o = world.CreateObject(name, &parent);
        auto* r = o.AddComponent<UIRect>();
        // With both anchors on one point the anchored span is empty, so `size` is the whole size
        // of the rectangle.
        r->anchorMin = r->anchorMax = anchor;
        r->size = size;
        r->anchoredPosition = offset;
        return o;
    }

    /// A UI object filling its parent.
    GameObject& UiFill(const std::string& name, GameObject& parent) {
        GameObject& o = world.CreateObject(name, &parent);
        auto* r = o.AddComponent<UIRect>();
        r->anchorMin = glm::vec2(0.0f);
        r->anchorMax = glm::vec2(1.0f);
        // The anchors already span the parent, and `size` adds to that span, so zero fills it
        // exactly.
        r->size = glm::vec2(0.0f);
        return o;
    }

    Image* Fill(GameObject& o, unsigned rgb, ImageShape shape = ImageShape::Rectangle,
                float alpha = 1.0f) {
        auto* image = o.AddComponent<Image>();
        image->color = Color::FromHex(rgb, alpha);
        image->shape = shape;
        return image;
    }

    /// A wide flat ground at y = 0 (its top face).
    GameObject& Ground(unsigned rgb = 0xF4EDE4, float width = 12.0f, float length = 40.0f,
                       float z = 10.0f) {
        // The box is 0.1 high and centred at -0.05, which puts its top at -0.05 + 0.05 = 0.
        return AddMesh("Ground", Primitive(PrimitiveShape::Box), {&Paint(rgb)}, {0.0f, -0.05f, z},
                       {width, 0.1f, length});
    }

    LogCapture log;
    RenderWorld world;
    HeadlessDriver driver{world};
    std::unique_ptr<FrameRenderer> renderer;

private:
    static inline std::unique_ptr<OffscreenContext> context_;
    int assetCount_ = 0;
};

}  // namespace engine::test
