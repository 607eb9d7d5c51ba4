#pragma once
// DogFeedback: what the player feels of a contact beyond its rules. Interactions calls it.
//
//   Hit(strength)  the follow camera shakes (`shake`, strength 1 for a hazard that knocks the
//                  dog back, `poopShake` for a dropping)
//   Bone()         the coat bumps (`bump`, a ScalePop on the body's visual child, never the
//                  body, whose z scale is the dog's length) and a "+1" (`plusOne`, a UI
//                  template) rises from `plusOneFrom` on the screen for `plusOneTime` seconds
//                  by `plusOneRise` pixels, then shrinks away in `plusOneFade` seconds. A bone
//                  eaten while the last one's label still rises counts it on instead ("+2",
//                  "+3"...), starting its rise again from the dog, so a bone line reads as one
//                  growing number rather than a pile of labels
//
// Vibration goes with the hit and pick-up sounds (the platform's haptics, which the player's
// setting switches); the camera's shake has its own setting. Every field may be empty.

#include "engine/camera/camera_shake.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "game/ui/scale_pop.h"

class DogFeedback : public engine::Component {
public:
    DogFeedback() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    engine::Ref<engine::CameraShake> shake;
    engine::Ref<ScalePop> bump;
    /// The "+1" shown per bone: a UI template, made under `canvas`.
    engine::Ref<engine::GameObject> plusOne;
    engine::Ref<engine::Canvas> canvas;
    /// Where on the dog the "+1" appears (projected through the main camera).
    engine::Ref<engine::GameObject> plusOneFrom;

    // --- Tuning, set in code (the web build pays for every registered field) -----------

    /// The strength of a dropping's shake (a hazard that knocks the dog back shakes at 1).
    float poopShake = 0.5f;
    /// Screen pixels above `plusOneFrom` where it appears, and how far it rises.
    float plusOneLift = 120.0f;
    float plusOneRise = 160.0f;
    float plusOneTime = 0.5f;
    float plusOneFade = 0.15f;

    // --- Operations --------------------------------------------------------------------

    /// A hazard hit the dog.
    void Hit(float strength);
    /// A dropping hit the dog.
    void HitPoop() { Hit(poopShake); }
    /// The dog ate a bone.
    void Bone();

    /// The number the rising label shows now (0 when none rises).
    [[nodiscard]] int plusCount() const { return label_ ? count_ : 0; }

private:
    engine::Ref<engine::GameObject> label_;  // the label rising now
    int count_ = 0;
};
