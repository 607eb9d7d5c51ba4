// The UI components' enable, disable and destroy steps: each tells the UI system.

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void UIComponent::OnEnable() {
    UISystem::Of(world()).MarkChanged();
}

void UIComponent::OnDisable() {
    if (auto* s = world().GetSystem<UISystem>()) s->MarkChanged();
}

// Destruction takes effect at once: the component leaves the UI before its disable step.
void UIComponent::OnDestroyRequested() {
    if (auto* s = world().GetSystem<UISystem>()) s->MarkChanged();
}

void Canvas::OnEnable() {
    UISystem::Of(world()).Add(*this);
}

void Canvas::OnDisable() {
    if (auto* s = world().GetSystem<UISystem>()) s->Remove(*this);
}

void Canvas::OnDestroyRequested() {
    if (auto* s = world().GetSystem<UISystem>()) s->Remove(*this);
}

void Button::SetInteractable(bool value) {
    interactable = value;
    if (!value) pressed_ = false;  // the system drops the press at its next input phase
}

void Button::OnEnable() {
    pressed_ = false;
    UIComponent::OnEnable();
}

void Button::OnDisable() {
    pressed_ = false;
    UIComponent::OnDisable();
}

}  // namespace engine
