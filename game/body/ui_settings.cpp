/*
 * Tints a screen image from a level that tweens move, flickers three meshes between two sets of
 * material lists, and can switch the dog's renderers off. Start builds both sets, and the blink
 * depends on them: each swap hands one set to the meshes, then flips the flag that picks the next.
 * The tint runs apart from this in Update, where the level reaching 1 sets off its own return to
 * 0.
 */
#include "game/body/ui_settings.h"

#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/renderer.h"
#include "engine/tween/tween.h"

namespace {

constexpr std::size_t kMeshCount = 3;
// Material slots each mesh must have: 0, 2 and 4 of the body; 0 and 2 of the next; 0 of the last.
constexpr std::size_t kSlotsNeeded[kMeshCount] = {5, 3, 1};

void ReportMissing(const std::string& what) {
    engine::Log::Error("game", "UISettings: " + what + "; the dog cannot blink");
}

}  // namespace

void UISettings::Start() {
    SetMaterials();
}

void UISettings::SetMaterials() {
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        engine::SkinnedMeshRenderer* mesh = i < dogMeshes.size() ? dogMeshes[i].Get() : nullptr;
        if (!mesh) {
            ReportMissing("dog mesh " + std::to_string(i) + " is missing");
            return;
        }
        // Appending matches index i to mesh i only if the list was empty on entry, so this must
        // run once.
        cachedMaterials.push_back(mesh->materials());
    }
    // Every slot is checked before any is replaced: a short list leaves no transparent look
    // at all (rather than one that is partly the dog's own), so a blink stops at its first swap.
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        if (cachedMaterials[i].size() < kSlotsNeeded[i]) {
            ReportMissing("dog mesh " + std::to_string(i) + " has " +
                          std::to_string(cachedMaterials[i].size()) +
                          " material slots, fewer than " + std::to_string(kSlotsNeeded[i]));
            return;
        }
    }
    // Copies, so the slot writes below leave cachedMaterials able to restore the dog's own look.
    for (std::size_t i = 0; i < kMeshCount; ++i) transparentMaterials.push_back(cachedMaterials[i]);
    transparentMaterials[0][0] = dogBodyTransparent;
    transparentMaterials[1][0] = dogBodyTransparent;
    transparentMaterials[2][0] = dogBodyTransparent;
    transparentMaterials[0][2] = dogWhiteTransparent;
    transparentMaterials[1][2] = dogWhiteTransparent;
    transparentMaterials[0][4] = dogChokerTransparent;
}

void UISettings::Update() {
    ColorAdjustment();
}

void UISettings::ColorAdjustment() {
    if (engine::Image* image = redIndicator.Get()) image->color = _gradient.Evaluate(_lerp);
    if (_lerp >= 1.0f) isShowed = true;
    if (!isShowed) return;
    engine::TweenSystem::Of(world())
        .Float(
            *this, [this] { return _lerp; }, [this](float v) { _lerp = v; }, 0.0f, 0.2f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { isShowed = false; });
}

void UISettings::ColorLerp() {
    engine::TweenSystem::Of(world())
        .Float(
            *this, [this] { return _lerp; }, [this](float v) { _lerp = v; }, 1.0f, 0.2f)
        .SetEase(engine::Ease::Linear);
}

namespace {
// Goes down through children of children and tests every component, so an object with two
// renderers has both switched off.
void HideRenderers(engine::GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* renderer = dynamic_cast<engine::Renderer*>(c.get())) renderer->SetEnabled(false);
    }
    for (const auto& child : object.children()) HideRenderers(*child);
}
}  // namespace

void UISettings::HideDog() {
    isHidden = true;
    HideRenderers(gameObject());
}

void UISettings::DogTransparent() {
    isTransparent = false;
    StartRoutine(BlinkRate());
}

engine::Routine UISettings::BlinkRate() {
    for (int swap = 0; swap < 6; ++swap) {
        // With ghostTime at its default of 1, each wait is about 0.167 s.
        co_await engine::WaitSeconds{static_cast<double>(ghostTime / 6.0f)};
        if (!SwapMaterials()) co_return;
        // Flipped after the swap, because SwapMaterials picks the new look from the old value.
        isTransparent = !isTransparent;
    }
}

bool UISettings::SwapMaterials() {
    const std::vector<MaterialList>& looks = isTransparent ? cachedMaterials : transparentMaterials;
    // When SetMaterials stopped early it added nothing to transparentMaterials, and this test then
    // ends the blink.
    if (looks.size() < kMeshCount || dogMeshes.size() < kMeshCount) return false;
    // All three references are tested before any mesh is changed, so a missing one leaves the
    // others as they were.
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        if (!dogMeshes[i]) return false;
    }
    for (std::size_t i = 0; i < kMeshCount; ++i) dogMeshes[i]->SetMaterials(looks[i]);
    return true;
}
