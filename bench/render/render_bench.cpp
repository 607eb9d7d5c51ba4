// The renderer's CPU cost: building and submitting one frame of a 1,000-object scene (six
// meshes, eight opaque materials, twenty pieces in the transparent look, blob shadows, a
// particle stream, a UI label) into a 540 × 960 offscreen target, and the draw calls it takes.
//
// Figures: the time per iteration is the CPU time of FrameRenderer::Render — the software
// rasteriser's threads finish outside the timing, but llvmpipe shades vertices on the calling
// thread inside the draw calls, so "submitUs" holds the driver's vertex work as well as ours;
// "buildUs" is the renderer's own work (finding, culling, sorting and batching), which is what
// a phone's GPU driver would leave. BM_FrameWithRasterisation waits for the finished picture.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_pose.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/light.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

#ifndef DOGRUN_CONTENT_DIR
#define DOGRUN_CONTENT_DIR "content"
#endif

namespace {

constexpr int kObjects = 1000;

struct Scene {
    std::unique_ptr<engine::OffscreenContext> context;
    engine::World world;
    std::unique_ptr<engine::FrameRenderer> renderer;

    // `materialsPerMesh` 0: every object its own material (the worst case for batching).
    bool Build(int materialsPerMesh) {
        auto created = engine::OffscreenContext::Create();
        if (!created) {
            std::fprintf(stderr, "bench_render: %s\n", created.error().c_str());
            return false;
        }
        context = std::move(created.value());
        engine::RenderSettings settings;
        settings.files = std::make_shared<engine::FolderSource>(DOGRUN_CONTENT_DIR);
        auto r = engine::FrameRenderer::Create(settings);
        if (!r || !r.value()->SetOffscreenTarget(540, 960)) return false;
        renderer = std::move(r.value());
        world.SetScreenSize(540, 960);

        world.CreateObject("Main Camera").AddComponent<engine::CameraBrain>();
        engine::GameObject& cam = world.CreateObject("Chase");
        cam.transform().SetPosition({0.0f, 9.0f, -11.0f});
        cam.transform().SetRotation(engine::LookRotation(glm::vec3(0.0f, -9.0f, 17.0f)));
        cam.AddComponent<engine::VirtualCamera>();
        engine::GameObject& sun = world.CreateObject("Sun");
        sun.transform().SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
        sun.AddComponent<engine::Light>();

        const engine::PrimitiveShape shapes[] = {
            engine::PrimitiveShape::Box,      engine::PrimitiveShape::Sphere,
            engine::PrimitiveShape::Cylinder, engine::PrimitiveShape::Capsule,
            engine::PrimitiveShape::Torus,    engine::PrimitiveShape::Cone};
        std::vector<engine::MeshAsset*> meshes;
        for (int i = 0; i < 6; ++i) {
            auto& mesh = world.CreateAsset<engine::MeshAsset>("meshes/" + std::to_string(i));
            mesh.parts = {engine::MeshPart{.shape = shapes[i]}};
            meshes.push_back(&mesh);
        }
        const unsigned palette[] = {0xF4EDE4, 0xD9914A, 0xFFF8E7, 0xE84A5F,
                                    0xE03A3A, 0x5FB35A, 0x7BC8F6, 0xFFB5C2};
        std::vector<engine::Material*> materials;
        const int count = materialsPerMesh > 0 ? 8 : kObjects;
        for (int i = 0; i < count; ++i) {
            auto& m = world.CreateAsset<engine::Material>("materials/" + std::to_string(i));
            m.color = engine::Color::FromHex(palette[i % 8]);
            materials.push_back(&m);
        }
        // The dog's transparent look after a hit: its materials at 35 %.
        auto& ghost = world.CreateAsset<engine::Material>("materials/Ghost");
        ghost.color = engine::Color::FromHex(0xD9914A, 0.35f);
        ghost.transparent = true;
        for (int i = 0; i < kObjects; ++i) {
            engine::GameObject& o = world.CreateObject("Object");
            // A field of pieces along the track: 10 lanes, 100 rows a unit and a half apart.
            o.transform().SetPosition(
                {static_cast<float>(i % 10) - 4.5f, 0.5f, static_cast<float>(i / 10) * 1.5f});
            o.transform().SetLocalScale(glm::vec3(0.6f));
            o.AddComponent<engine::MeshFilter>()->mesh = meshes[static_cast<std::size_t>(i % 6)];
            auto* r2 = o.AddComponent<engine::MeshRenderer>();
            r2->sharedMaterials = {
                i % 50 == 7 ? &ghost : materials[static_cast<std::size_t>(i * 7 % count)]};
            r2->castBlobShadow = i % 10 == 0;
        }
        auto* stream = world.CreateObject("Splash").AddComponent<engine::ParticleSystem>();
        stream->rateOverTime = 100.0f;
        stream->startLifetime = 2.0f;
        engine::GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& level = world.CreateObject("Level", &canvas);
        auto* rect = level.AddComponent<engine::UIRect>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.95f};
        rect->size = {700.0f, 120.0f};
        auto* label = level.AddComponent<engine::Label>();
        label->text = "Level 3";
        label->fontSize = 90.0f;
        label->outlineWidth = 6.0f;

        engine::RenderSystem::Of(world).Attach(renderer.get());
        engine::HeadlessDriver(world).Step(120);  // buffers grown, glyphs baked, stream full
        engine::RenderSystem::Of(world).Attach(nullptr);
        return true;
    }
};

void Report(benchmark::State& state, const engine::RenderStats& s, double buildUs,
            double submitUs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["buildUs"] = n > 0 ? buildUs / n : 0.0;
    state.counters["submitUs"] = n > 0 ? submitUs / n : 0.0;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["meshDraws"] = s.meshDraws;
    state.counters["instances"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
}

// CPU time to build and submit one frame; the rasteriser finishes outside the timing.
void BM_BuildAndSubmitFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    Scene scene;
    if (!scene.Build(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    double build = 0.0, submit = 0.0;
    for (auto _ : state) {
        scene.renderer->Render(scene.world);
        state.PauseTiming();
        build += scene.renderer->stats().buildMicroseconds;
        submit += scene.renderer->stats().submitMicroseconds;
        scene.renderer->Finish();
        state.ResumeTiming();
    }
    Report(state, scene.renderer->stats(), build, submit);
}
BENCHMARK(BM_BuildAndSubmitFrame)
    ->Arg(8)
    ->Arg(0)
    ->ArgName("materialsPerMesh")
    ->Unit(benchmark::kMicrosecond);

// The whole frame, the software rasteriser's work included (machine-dependent: llvmpipe).
void BM_FrameWithRasterisation(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    Scene scene;
    if (!scene.Build(8)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    double build = 0.0, submit = 0.0;
    for (auto _ : state) {
        scene.renderer->Render(scene.world);
        scene.renderer->Finish();
        build += scene.renderer->stats().buildMicroseconds;
        submit += scene.renderer->stats().submitMicroseconds;
    }
    Report(state, scene.renderer->stats(), build, submit);
}
BENCHMARK(BM_FrameWithRasterisation)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
