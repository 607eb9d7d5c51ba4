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
#include "engine/graphics/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/hazards/end_behaviours.h"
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
// The overlay's text, in the UI's logical pixels, and the fewest real pixels it may shrink to
// and still read (a thumbnail of a few pixels to the unit has ticks and no text).
constexpr float kLabelSize = 80.0f;
constexpr float kMinLabelPixels = 9.0f;
// Where the finish and its tower are named: units past the finish marker (the rig's tower
// stands 14 past it).
// How much of the tunnel pieces the map shows: enough to see the tube, little enough to see
// the bones inside.
constexpr float kTunnelAlpha = 0.6f;
constexpr float kFinishLabelAhead = 3.0f;
constexpr float kTowerLabelAhead = 18.0f;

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

// The tunnel pieces are hidden until the dog runs into them; the map shows them, see-through
// so that what lies inside shows too, and a tunnel reads as its whole length, not as a few
// hoops.
void ShowTunnelPieces(engine::GameObject& object) {
    if (object.IsDestroyed()) return;
    if (object.CompareTag("Tunnel")) {
        if (auto* renderer = object.GetComponent<engine::MeshRenderer>()) {
            for (const engine::Ref<engine::Material>& slot : renderer->materials()) {
                if (engine::Material* material = slot.Get()) {
                    material->transparent = true;
                    material->color.a *= kTunnelAlpha;
                }
            }
            renderer->SetEnabled(true);
        }
    }
    for (const auto& child : object.children()) ShowTunnelPieces(*child);
}

// The markers of the tower the level ends at: its own (the "Tower" with "Steps", as the
// finish placer adopts it), else the finish rig's.
int TowerMarkers(const engine::World& world, const engine::GameObject& level) {
    if (engine::GameObject* tower = FindDescendant(level, "Tower")) {
        if (engine::GameObject* steps = tower->FindChild("Steps")) {
            if (!steps->children().empty()) return static_cast<int>(steps->children().size());
        }
    }
    const auto* end = world.FindObjectOfType<EndBehaviours>();
    return end ? static_cast<int>(end->pointPositions.size()) : 0;
}

// The map's overlay is laid out in the UI's logical pixels (1080 across, the height following
// the picture's shape), from the bottom left.
struct Overlay {
    engine::World& world;
    engine::GameObject& canvas;

    // A label at a screen height; `pivotX` 0 starts it at x, 0.5 centres it there.
    void Label(const std::string& text, float x, float y, float size, float pivotX) {
        engine::GameObject& object = world.CreateObject("Map label " + text, &canvas);
        auto* rect = object.AddComponent<engine::UIRect>();
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        rect->pivot = {pivotX, 0.5f};
        rect->anchoredPosition = {x, y};
        rect->size = {size * 0.7f * static_cast<float>(text.size()) + size, size * 1.2f};
        auto* label = object.AddComponent<engine::Label>();
        label->SetText(text);
        label->fontSize = size;
        label->alignment =
            pivotX == 0.0f ? engine::TextAlignment::Left : engine::TextAlignment::Center;
        label->color = engine::Color::FromHex(0xFFFFFF);
        label->outlineWidth = size * 0.12f;
    }

    void Tick(float y, float length, float width) {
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
};

}  // namespace

bool RenderLevelMap(engine::World& world, engine::HeadlessDriver& driver,
                    const std::string& pngPath, int pixelsPerUnit) {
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
    const float finishZ = finish->transform().position().z;
    const float nearZ = startZ - kBehindStart;
    const float farZ = finishZ + kPastFinish;
    const float length = farZ - nearZ;

    // The picture: the track's width across, its length up; fewer pixels to the unit for a
    // level too long for one picture.
    float scale = static_cast<float>(std::clamp(pixelsPerUnit, kMapMinScale, kMapMaxScale));
    if (length * scale > kMapMaxHeight) scale = kMapMaxHeight / length;
    const int width = static_cast<int>(std::lround(2.0f * kMapHalfWidth * scale));
    const int height = static_cast<int>(std::lround(length * scale));
    world.SetScreenSize(width, height);

    // The map camera: straight down from above the middle of the level, the track ahead at the
    // top, cut to at once.
    for (const auto& scene : world.scenes()) {
        for (const auto& root : scene->roots()) HideInterface(*root);
    }
    ShowTunnelPieces(*level);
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

    // The overlay, in the UI's logical pixels: the distance scale along the left edge, in the
    // field beside the kerb, and the finish and its tower named on the road. Sizes that would
    // come out thinner than a real pixel are held at one; text too small to read is left out.
    engine::GameObject& canvas = world.CreateObject("Map Scale");
    canvas.AddComponent<engine::Canvas>()->sortOrder = 1000;
    Overlay overlay{world, canvas};
    const float logicalPerUnit = 1080.0f / (2.0f * kMapHalfWidth);
    const float logicalPerPixel = 1080.0f / static_cast<float>(width);
    const bool text = kLabelSize / logicalPerPixel >= kMinLabelPixels;
    const float tickWidth = std::max(8.0f, logicalPerPixel);
    auto screenY = [&](float z) { return (z - nearZ) * logicalPerUnit; };
    for (float d = 0.0f; startZ + d <= farZ; d += kScaleStep) {
        const float y = screenY(startZ + d);
        const bool labelled = std::fmod(d, 2.0f * kScaleStep) == 0.0f;
        const float tick = labelled ? std::max(46.0f, 8.0f * logicalPerPixel)
                                    : std::max(26.0f, 5.0f * logicalPerPixel);
        overlay.Tick(y, tick, tickWidth);
        if (labelled && text) {
            overlay.Label(std::to_string(static_cast<int>(d)), 56.0f, y, kLabelSize, 0.0f);
        }
    }
    if (text) {
        overlay.Label("finish", 540.0f, screenY(finishZ + kFinishLabelAhead), kLabelSize, 0.5f);
        const int markers = TowerMarkers(world, *level);
        if (markers > 0) {
            overlay.Label(std::to_string(markers) + " markers", 540.0f,
                          screenY(finishZ + kTowerLabelAhead), kLabelSize, 0.5f);
        }
    }
    driver.Step();  // the camera goes live, the overlay is laid out
    return RenderScreenshotOffscreen(world, width, height, pngPath);
}

}  // namespace dogrun
