/*
 * Moves a run between three states: running, panel open, and waiting at the prompt with the world
 * still stopped. paused_ covers the last two and changes only in SetPaused, which hands the same
 * value to the world. Pause can enter from running or from the prompt, and Continue ends the pause
 * from either paused state.
 */
#include "game/ui/pause_menu.h"

#include "engine/core/world.h"
#include "game/player/game_settings.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}

}  // namespace

void PauseMenu::OnEnable() {
    world().onFocusLost.AddListener<&PauseMenu::FocusLost>(this);
}

void PauseMenu::OnDisable() {
    world().onFocusLost.RemoveListener<&PauseMenu::FocusLost>(this);
    // A menu that goes (the scene is reloaded) takes its pause with it.
    if (paused_) SetPaused(false);
}

void PauseMenu::LateUpdate() {
    if (panelHidden_) return;
    panelHidden_ = true;
    if (!paused_) SetActive(panel, false);
}

bool PauseMenu::panelShown() const {
    return Shown(panel) && paused_;
}

bool PauseMenu::waitingForPress() const {
    return Shown(continuePrompt);
}

void PauseMenu::SetPaused(bool paused) {
    paused_ = paused;
    world().SetPaused(paused);
}

void PauseMenu::Pause() {
    // Shown tests the whole hierarchy, so a button hidden through its parent blocks the pause too.
    if (!Shown(pauseButton)) return;
    panelHidden_ = true;
    SetActive(continuePrompt, false);
    SetActive(panel, true);
    SetPaused(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    SetActive(panel, false);
    const GameSettings* settings = GameSettings::Instance();
    if (settings && settings->state == CharacterState::Play) {
        SetActive(continuePrompt, true);
    } else {
        Continue();
    }
}

void PauseMenu::Continue() {
    SetActive(continuePrompt, false);
    SetActive(panel, false);
    // Restart can arrive with no pause held; the check then leaves the world's pause state alone.
    if (paused_) SetPaused(false);
}

void PauseMenu::Restart() {
    Continue();
}
