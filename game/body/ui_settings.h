#pragma once
// UISettings: two kinds of feedback about the dog.
//
// The red indicator is a screen image whose colour follows a level `_lerp` (0 to 1) through
// a designer-made gradient. ColorLerp raises the level linearly to 1 in 0.2 s; every frame
// the image takes the gradient's colour at the level, and from the first frame that sees 1
// on, each frame starts a linear 0.2 s fall-back to 0 (running ones are not stopped) until
// the first of them finishes and clears `isShowed`. The several fall-backs combine as the
// tween facility combines tweens of one value (the latest started stands), so the level
// slides down to 0 and rests there; at rest the image shows the gradient's colour at 0.
//
// The ghost blink makes the dog flicker between its own materials and transparent ones for
// `ghostTime` seconds after a hit (the push-back keeps the dog's collider off just as long):
// after each of six waits of ghostTime / 6 the three dog meshes swap to the other look and
// `isTransparent` flips. Started from the opaque look, the dog is transparent in the second,
// fourth and sixth sixth of ghostTime and ends opaque with `isTransparent` false. A second
// blink started meanwhile clears the flag at once and swaps on its own timer beside the
// first one. Food pieces hide while `isTransparent` is true.
//
// HideDog takes the dog off the screen for good (the finish, where the end figure takes its
// place): every renderer of this component's object (the dog's root) and its children is
// switched off and `isHidden` set, which food pieces also follow. Only the drawing stops:
// the body, its count, its tweens and its collider go on as before.
//
// Material lists are built once, in the first-frame step (SetMaterials): `cachedMaterials`
// holds copies of meshes 0, 1 and 2's lists of this renderer's own materials,
// `transparentMaterials` separate copies with slot 0 of all three ← dogBodyTransparent, slot
// 2 of meshes 0 and 1 ← dogWhiteTransparent and slot 4 of mesh 0 ← dogChokerTransparent.
// Mesh 0 needs 5 slots, mesh 1 3, mesh 2 1; fewer meshes or slots is logged as an error,
// stops the building there, and a blink then stops at its first swap.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/graphics/material.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/ui/image.h"

class UISettings : public engine::Component {
public:
    using MaterialList = std::vector<engine::Ref<engine::Material>>;

    // --- Designer fields ---------------------------------------------------------------

    /// The screen image whose colour is set every frame.
    engine::Ref<engine::Image> redIndicator;
    /// The indicator's colour for each level, 0 at rest to 1 at the peak of a flash.
    engine::Gradient _gradient;
    /// The dog's meshes; the first three are used.
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> dogMeshes;
    /// Replaces slot 0 of meshes 0, 1 and 2 in the transparent look.
    engine::Ref<engine::Material> dogBodyTransparent;
    /// Replaces slot 4 of mesh 0 in the transparent look.
    engine::Ref<engine::Material> dogChokerTransparent;
    /// Replaces slot 2 of meshes 0 and 1 in the transparent look.
    engine::Ref<engine::Material> dogWhiteTransparent;
    /// The three meshes' own material lists, captured in the first-frame step.
    std::vector<MaterialList> cachedMaterials;
    /// The three meshes' transparent-look lists, built in the first-frame step.
    std::vector<MaterialList> transparentMaterials;
    /// Indicator level, 0 to 1.
    float _lerp = 0.0f;
    /// True while the indicator is falling back.
    bool isShowed = false;
    /// Seconds the ghost blink lasts.
    float ghostTime = 1.0f;
    /// True while the dog wears the transparent materials.
    bool isTransparent = false;
    /// True once HideDog has run.
    bool isHidden = false;

    // --- Operations --------------------------------------------------------------------

    /// Flashes the red indicator: `_lerp` from where it is to 1 in 0.2 s, linearly.
    void ColorLerp();
    /// Starts the ghost blink: `isTransparent` false, then BlinkRate on this component.
    void DogTransparent();
    /// The blink routine: six waits of ghostTime / 6 (read at each wait), each followed by a
    /// swap of the three meshes to the other look. Start it on this component.
    engine::Routine BlinkRate();
    /// Switches off every renderer of this object and its children, for the rest of the round,
    /// and sets `isHidden`.
    void HideDog();

protected:
    void Start() override;
    void Update() override;

private:
    void SetMaterials();
    void ColorAdjustment();
    /// Gives the three meshes the look opposite to `isTransparent`; false when a mesh or a
    /// list is missing.
    bool SwapMaterials();
};
