#pragma once
// HitFeedback: shows the player what hurt and where to go. It sits on the dog's colliding
// object beside Interactions and hears the same contacts; it must come before Interactions
// in the object's component order, because the hit that loses the run switches the dog off
// and the components after Interactions then hear nothing of it.
//
// On entry of an obstacle ("Ball Obstacle", "Hydrant", "Pipe") while the run goes on:
// - with bones carried (a knock-back, not the end): the obstacle flashes — the emission of
//   its renderers (its own and its children's, as private copies) turns `flashColor` and
//   back `flashCount` times over `flashSeconds` — and the steer-away cue shows for the
//   dog's ghost time (UISettings.ghostTime, beside its blink): `cue` stands `cueOffset`
//   pixels to one side of where the main camera sees `follow` (the head), every late step,
//   its label reading `leftText` or `rightText`. The side is toward the nearest gap of the
//   obstacle's row that the dog fits through (`dogHalfWidth` + 0.1 units each side; the row
//   is every obstacle whose collider comes within a unit of the one that hit, along z, across
//   the track's half-width of 5). With no such gap, or the dog in one already, it is away from
//   the obstacle's centre, or the other way when that would leave fewer than `edgeRoom` units
//   to the track's edge. It is drawn on the screen side that way lies on.
// - with none (the hit that loses the run): nothing shows, but the kind is kept for the lose
//   panel: LoseReason() reads "Hit a hydrant with no bones" (ball, hydrant, pipe). A round
//   lost at the tower, with no bone left at the finish, reads "Reached the tower with no
//   bones" instead.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/ui/label.h"

class DamageSettings;
class UISettings;

class HitFeedback : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The bones carried.
    engine::Ref<DamageSettings> _ds;
    /// The dog's look: its ghost time sets how long the cue shows.
    engine::Ref<UISettings> _ui;
    /// What the cue stands beside (the dog's head).
    engine::Ref<engine::GameObject> follow;
    /// The cue: a UI object, inactive until a hit; and its label.
    engine::Ref<engine::GameObject> cue;
    engine::Ref<engine::Label> cueLabel;
    std::string leftText = "◀ steer";
    std::string rightText = "steer ▶";
    /// Pixels from the followed point to the cue's centre.
    float cueOffset = 250.0f;
    /// Units the dog must keep to the track's edge on the side it is sent to.
    float edgeRoom = 1.0f;
    /// Half the dog's collider width, for the gaps it fits through.
    float dogHalfWidth = 0.45f;
    engine::Color flashColor = engine::Color::FromHex(0xFFFFFF);
    float flashSeconds = 0.6f;
    std::int32_t flashCount = 3;

    // --- State -------------------------------------------------------------------------

    /// The kind of the last obstacle hit ("ball", "hydrant", "pipe"), or empty.
    [[nodiscard]] const std::string& lastHit() const { return lastHit_; }
    /// What ended the round, for the lose panel; empty when nothing is known.
    [[nodiscard]] std::string LoseReason() const;
    /// The world direction along x the last cue sent the dog: -1, +1, or 0 before any.
    [[nodiscard]] int cueSide() const { return side_; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void LateUpdate() override;

private:
    engine::Routine Flash(engine::Ref<engine::GameObject> obstacle);
    engine::Routine HideCue(std::uint32_t show, float seconds);
    void PlaceCue();
    /// The world direction along x of the way out of the row of `hit`.
    int WayOut(engine::Collider& hit);

    std::vector<engine::Collider*> row_;  // the last row's colliders, kept to spare allocations
    std::string lastHit_;
    int side_ = 0;
    std::uint32_t shows_ = 0;
    bool cueShown_ = false;
};
