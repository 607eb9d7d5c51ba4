#pragma once
// PauseMenu: the pause of a run. Pause() stops the world's game time (World::SetPaused: no
// physics step, per-frame step, routine, tween or timer moves) and shows the pause panel; its
// controls still work, for the UI takes presses and keys while paused. Resume() closes the
// panel; the run then waits, still paused, behind the continue prompt ("Tap to continue": a
// full-screen press area under the HUD's pause control) until a press anywhere outside the
// buttons calls Continue(), which restarts game time on that very press. So a run never
// restarts under a finger the platform cancelled when it paused (a lost focus, a hidden
// page): the dog moves on only when the player presses again. Before the first press, and
// after the run has ended, there is nothing to steer and Resume() continues at once.
//
// Restart() lets go of the pause without a prompt, for a control that reloads the round.
// Losing the focus (World::NotifyFocusLost: the window's focus, the browser page's
// visibility) pauses as the pause control does. Nothing pauses while the pause control is
// hidden (the scene hides it once the round's result shows).
//
// The panel sits in the scene active, so that its controls take their first steps with the
// scene's other objects (the mute toggle reads the stored setting then); the menu hides it in
// its first late step, before anything is drawn. The panel is plain designer data: a control
// added to it (another sound toggle) needs no code here.
//
// Scene wiring: the HUD's pause control (a press area, so the press pauses at once and no
// game step sees it; shortcut keys Escape and P) calls Pause; the panel's resume button
// (keys Escape, P, space, Enter) calls Resume; its restart button calls Restart, then the
// round's reload; the continue prompt's press area calls Continue.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class PauseMenu : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The HUD's pause control; while it is inactive nothing pauses.
    engine::Ref<engine::GameObject> pauseButton;
    /// The pause panel (resume, restart, sound); active in the scene, hidden at the start.
    engine::Ref<engine::GameObject> panel;
    /// The "Tap to continue" prompt; inactive in the scene.
    engine::Ref<engine::GameObject> continuePrompt;

    // --- Operations --------------------------------------------------------------------

    /// Stops game time and shows the panel (also from the continue prompt).
    void Pause();
    /// Closes the panel: the continue prompt while the dog is running, else game time again.
    void Resume();
    /// A press outside the buttons after a pause: game time runs again from this frame on.
    void Continue();
    /// Closes everything and lets go of the pause at once (before a reload of the round).
    void Restart();

    /// Whether this menu holds the world paused.
    [[nodiscard]] bool paused() const { return paused_; }
    /// Whether the pause panel is showing.
    [[nodiscard]] bool panelShown() const;
    /// Whether the continue prompt is showing.
    [[nodiscard]] bool waitingForPress() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void SetPaused(bool paused);
    void FocusLost() { Pause(); }

    bool paused_ = false;
    bool panelHidden_ = false;  // the first late step has hidden the panel
};
