#pragma once
// ScoreSystem: the level's score and its hearts. It sits on the dog's colliding object next
// to Interactions and handles its own contacts.
//
//   entry of a "Tunnel" or a "Bone"          one point and a heart from the object
//   every 5th physics step inside a "Hand"   one point and a heart from the hand's heartPos
//   every 10th                               also a squeeze effect there, for 1 s
//   exit of a "Hand"                         the step counter back to 0
// A "Hand" without a HandBehaviour scores nothing and counts nothing. The counter is not
// reset when a contact begins, only when a hand is left.
//
// A point: `_score` + 1, the label shows it as a plain integer (until the first point it
// keeps its designer text). A heart: the point is projected through the main camera, a copy
// of heartImage is placed there under the canvas and flies to heartPosition (HeartMoveToUI);
// the counter icon pulses to 0.55 and back to its resting 0.45 (0.25 s each). A pulse does
// not end a running one: a point mid-pulse starts from the icon's current scale.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"

class ScoreSystem : public engine::Component {
public:
    ScoreSystem() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    /// The heart counter icon, pulsed on every point.
    engine::Ref<engine::GameObject> heartUI;
    /// Where flying hearts go (screen pixels: a UI object).
    engine::Ref<engine::GameObject> heartPosition;
    /// The flying heart's template; it carries a HeartMoveToUI.
    engine::Ref<engine::GameObject> heartImage;
    /// Shows the score.
    engine::Ref<engine::Label> scoreText;
    /// Points so far; never reset.
    std::int32_t _score = 0;
    /// Physics steps spent in the current hand.
    std::int32_t frameCounter = 0;
    /// The canvas hearts are placed in.
    engine::Ref<engine::Canvas> _canvas;

    // --- Operations --------------------------------------------------------------------

    /// One point; the label shows the new score.
    void AddScore();

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void SpawnHeart(const glm::vec3& worldPosition);
};

/// The flying heart: moves to a screen position and removes itself.
class HeartMoveToUI : public engine::Component {
public:
    HeartMoveToUI() { takesFrameSteps_ = false; }

    /// Flies this heart's world position (screen pixels) to `screenPos` in 0.5 s, slow
    /// start, fast arrival (sine ease-in), then destroys the heart.
    void GemMovement(glm::vec3 screenPos);
};
