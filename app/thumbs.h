#pragma once
// Thumbs that never look at the track, for the playtest: they show what a level gives away to
// a player who does not play it.
//
//   dogrun::BlindThumb thumb = dogrun::BlindThumb::Sweep(world, 2.0f, 1.0f / 3.0f, true);
//   for (;;) {
//       thumb.BeforeFrame(driver);
//       driver.Step();
//   }
//
// Once the round has started (OnStart seen, the dog not running yet) the thumb presses at the
// screen's centre, and from then on it never lets go:
// - hands-off holds still;
// - a sweep moves sideways about the centre, x = centre + width / 2 × sin(2π t / period) of
//   the screen (t from the press; first towards +x, or towards -x), whatever lies ahead.

#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/headless.h"

namespace engine {
class World;
}

namespace dogrun {

class BlindThumb {
public:
    /// Presses at the centre and holds still.
    static BlindThumb HandsOff(engine::World& world) { return BlindThumb(world, 0.0f, 0.0f); }
    /// Sweeps `width` of the screen (the whole swing) every `period` seconds.
    static BlindThumb Sweep(engine::World& world, float period, float width, bool rightFirst) {
        return BlindThumb(world, period, rightFirst ? width : -width);
    }

    /// Takes note of a raised channel: "OnStart" opens the round for the press.
    void Notice(std::string_view channel);
    /// The pointer for the coming frame. Call once before each frame.
    void BeforeFrame(engine::HeadlessDriver& driver);

private:
    BlindThumb(engine::World& world, float period, float width)
        : world_(&world), period_(period), width_(width) {}
    [[nodiscard]] glm::vec2 ToReal(glm::vec2 logical) const;

    engine::World* world_;
    float period_;
    float width_;  // of the screen, signed by the first direction; 0 holds still
    bool roundOpen_ = false;
    bool held_ = false;
    double pressedAt_ = 0.0;
};

}  // namespace dogrun
