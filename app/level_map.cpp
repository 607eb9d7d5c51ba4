#include "app/level_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/windowed.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "template/managers/level_manager.h"

namespace dogrun {

namespace {

// The level is built a few frames after the scene loads; a scene that has none by then has
// none at all.
constexpr int kFramesToBuild = 30;
// How much of the world the map shows beyond the dog's start and the finish marker: the dog's
// rig behind the start, the tower and the end figure past the finish.
constexpr float kBehindStart = 10.0f;
constexpr float kPastFinish = 40.0f;
constexpr float kScaleStep = 10.0f;

engine::GameObject* FindDescendant(const engine::GameObject& root, const std::string& name) {
    for (const auto& child : root.children()) {
        if (child->IsDestroyed()) continue;
        if (child->name() == name) return child.get();
        if (engine::GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// Every active canvas is switched off: the map shows the world, not the HUD.
void HideInterface(engine::GameObject& object) {
    if (object.IsDestroyed()) return;
    if (object.GetComponent<engine::Canvas>()) {
        object.SetActive(false);
        return;
    }
    for (const auto& child : object.children()) HideInterface(*child);
}

// A label at a screen height (logical pixels from the bottom), left-aligned from x.
void AddLabel(engine::World& world, engine::GameObject& canvas, const std::string& text, float x,
              float y, float size) {
    engine::GameObject& object = world.CreateObject("Scale " + text, &canvas);
    auto* rect = object.AddComponent<engine::UIRect>();
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.5f};
    rect->anchoredPosition = {x, y};
    rect->size = {size * 4.0f, size * 1.2f};
    auto* label = object.AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = engine::TextAlignment::Left;
    label->color = engine::Color::FromHex(0xFFFFFF);
    label->outlineWidth = size * 0.12f;
}

void AddTick(engine::World& world, engine::GameObject& canvas, float y, float length, float width) {
    engine::GameObject& object = world.CreateObject("Scale tick", &canvas);
    auto* rect = object.AddComponent<engine::UIRect>();
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.5f};
    rect->anchoredPosition = {0.0f, y};
    rect->size = {length, width};
    auto* image = object.AddComponent<engine::Image>();
    image->color = engine::Color::FromHex(0xFFFFFF);
    image->raycastTarget = false;
}

}  // namespace

bool RenderLevelMap(engine::World& world, engine::HeadlessDriver& driver, const std::string& pngPath) {
    engine::GameObject* level = nullptr;
    for (int frame = 0; frame < kFramesToBuild && !level; ++frame) {
        driver.Step();
        auto* levels = Quorrin::Managers::LevelManager::Instance();
        level = levels ? levels->CreatedLevelObject() : nullptr;
    }
    engine::GameObject* finish = level ? FindDescendant(*level, "Finish") : nullptr;
    if (!finish) {
        std::fprintf(stderr, "dogrun: no level with a \"Finish\" marker was built for the map\n");
        return false;
    }
    engine::GameObject* player = world.FindByName("Player");
    const float startZ = player ? player->transform().position().z : 0.0f;
    const float nearZ = startZ - kBehindStart;
    const float farZ = finish->transform().position().z + kPastFinish;
    const float length = farZ - nearZ;

    // The picture: the track's width across, its length up; fewer pixels to the unit for a
    // level too long for one picture.
    float pixelsPerUnit = static_cast<float>(kMapPixelsPerUnit);
    if (length * pixelsPerUnit > kMapMaxHeight) pixelsPerUnit = kMapMaxHeight / length;
    const int width = static_cast<int>(std::lround(2.0f * kMapHalfWidth * pixelsPerUnit));
    const int height = static_cast<int>(std::lround(length * pixelsPerUnit));
    world.SetScreenSize(width, height);

    // The map camera: straight down from above the middle of the level, the track ahead at the
    // top, cut to at once.
    for (const auto& scene : world.scenes()) {
        for (const auto& root : scene->roots()) HideInterface(*root);
    }
    if (auto* look = world.GetSystem<engine::GraphicsSettings>()) look->fogEnabled = false;
    engine::CameraBrain* brain = engine::CameraBrain::Main(world);
    if (!brain) {
        std::fprintf(stderr, "dogrun: the scene has no main camera to draw the map with\n");
        return false;
    }
    brain->blendTime = 0.0f;
    const float aboveGround = 60.0f;
    brain->nearPlane = 1.0f;
    brain->farPlane = aboveGround + 20.0f;
    engine::GameObject& mapCamera = world.CreateObject("Map Camera");
    mapCamera.transform().SetPosition({0.0f, aboveGround, nearZ + length * 0.5f});
    mapCamera.transform().SetRotation(engine::LookRotation({0.0f, -1.0f, 0.0f}));
    mapCamera.AddComponent<engine::VirtualCamera>()->orthographicSize = length * 0.5f;

    // The distance scale along the left edge, in the logical pixels of the UI (1080 across).
    engine::GameObject& canvas = world.CreateObject("Map Scale");
    canvas.AddComponent<engine::Canvas>()->sortOrder = 1000;
    const float logicalPerUnit = 1080.0f / (2.0f * kMapHalfWidth);
    const float labelSize = std::clamp(logicalPerUnit * 1.6f, 40.0f, 96.0f);
    for (float d = 0.0f; startZ + d <= farZ; d += kScaleStep) {
        const float y = (startZ + d - nearZ) * logicalPerUnit;
        const bool labelled = std::fmod(d, 2.0f * kScaleStep) == 0.0f;
        AddTick(world, canvas, y, labelled ? 70.0f : 40.0f, 8.0f);
        if (labelled) AddLabel(world, canvas, std::to_string(static_cast<int>(d)), 84.0f, y, labelSize);
    }
    driver.Step();  // the camera goes live, the scale is laid out
    return RenderScreenshotOffscreen(world, width, height, pngPath);
}

}  // namespace dogrun
