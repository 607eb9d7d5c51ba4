#pragma once
// RiseTicker: a tick for every marker of the end tower the figure passes as it rises. It
// sits beside EndBehaviours and reads its figure and points: each late frame, every point
// whose height the figure has newly reached (within `tolerance`) plays `sound` once, with
// `volume` rising a little step by step. The points already reached when it starts (the
// figure at the foot) never tick.

#include <string>

#include "engine/core/component.h"

class RiseTicker : public engine::Component {
public:
    // --- Tuning, set in code -----------------------------------------------------------

    std::string sound = "tick";
    float volume = 0.55f;
    /// Added to the volume per step, up to 1.
    float volumeStep = 0.03f;
    /// World units below a point at which it counts as reached.
    float tolerance = 0.05f;

    /// How many points have ticked since the start.
    [[nodiscard]] int ticked() const { return ticked_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    /// How many points, from the foot, the figure stands at or above now; -1 without a figure.
    [[nodiscard]] int Reached() const;

    int reached_ = 0;
    int ticked_ = 0;
};
