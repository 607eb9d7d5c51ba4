/*
 * Switches a food piece's mesh renderer on or off each frame from two settings flags, using
 * references looked up once in Awake.
 */
#include "game/body/food_colorizer.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/body/ui_settings.h"

void FoodColorizer::Awake() {
    myRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    ui = world().FindObjectOfType<UISettings>();
}

void FoodColorizer::Update() {
    engine::MeshRenderer* renderer = myRenderer.Get();
    const UISettings* settings = ui.Get();
    // With either reference missing, the renderer keeps its current state.
    if (!renderer || !settings) return;
    const bool show = !settings->isTransparent && !settings->isHidden;
    if (renderer->enabled() != show) renderer->SetEnabled(show);
}
