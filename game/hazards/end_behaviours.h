#pragma once
// EndBehaviours: stages the finish. When the dog reaches "Final" the run camera hands over
// to the end camera, the level's lighting to the end lighting, and the end figure appears;
// 0.6 s later EndPlayerMovement raises the figure to a marker chosen by the bones carried:
//
//   bones       marker    rise   outcome   confetti
//   0 or fewer  0         0.5 s  lose      none
//   n < P       n         2 s    win       entry n - 1, switched on and played
//   P or more   P - 1     2 s    win       the last entry, switched on
//
// (P markers; only their world y is used, the figure keeps its x and z.) The outcome is
// raised when the rise ends. The content must give at least one marker and at least
// max(1, P - 1) confetti entries; a missing one is logged and skipped.
//
// The follow camera lives here too: the damage logic lets it go when a run is lost.
//
// The end figure stands in for the running dog, so the two never show together: the moment
// the figure is switched on, the running dog is hidden (`_ui`'s HideDog). Only its renderers
// go; its bone count, read 0.6 s later, its shrinks and its collider carry on.

#include <cstdint>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "template/core/quor_mono.h"

class DamageSettings;
class UISettings;

class EndBehaviours : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The end figure, inactive during the run.
    engine::Ref<engine::GameObject> endPlayer;
    /// The markers, bottom to top.
    std::vector<engine::Ref<engine::GameObject>> pointPositions;
    /// Confetti, one per winning result; each carries a particle system.
    std::vector<engine::Ref<engine::GameObject>> _conffetis;
    /// The bone count taken at the finish.
    std::int32_t boneResult = 0;
    engine::Ref<engine::GameObject> onGameLight;
    engine::Ref<engine::GameObject> onEndLight;
    /// The run camera that follows the dog.
    engine::Ref<engine::VirtualCamera> followCam;
    engine::Ref<engine::VirtualCamera> endCam;
    /// Source of the bone count.
    engine::Ref<DamageSettings> _ds;
    /// The running dog's look, hidden when the end figure shows; empty: it stays drawn.
    engine::Ref<UISettings> _ui;

    // --- Operations --------------------------------------------------------------------

    /// Follow camera's object off, end camera's object on.
    void ActivateEndCam();
    /// The end figure on, the running dog hidden.
    void ActivateEndPlayer();
    /// Run lighting off, end lighting on.
    void SwitchLighting();
    /// Takes the result and starts the figure's rise; the outcome follows when it ends.
    void EndPlayerMovement();
    /// The follow camera stops following.
    void LoseStopFollowCamera();

private:
    void Confetti(std::size_t index, bool play);
};
