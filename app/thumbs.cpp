/*
 * Turns channel notices and world time into pointer input: Notice opens or closes the round, and
 * BeforeFrame presses once in an open, idle round, then moves only for a sweep.
 */
#include "app/thumbs.h"

#include <cmath>
#include <numbers>

#include "engine/core/world.h"
#include "game/player/game_settings.h"

namespace dogrun {

void BlindThumb::Notice(std::string_view channel) {
    if (channel == "OnStart") roundOpen_ = true;
    if (channel == "OnAwake" || channel == "OnEnd") roundOpen_ = false;
}

glm::vec2 BlindThumb::ToReal(glm::vec2 logical) const {
    const float scale =
        static_cast<float>(world_->realScreenSize().x) / engine::World::kLogicalScreenWidth;
    return glm::round(logical * scale);
}

void BlindThumb::BeforeFrame(engine::HeadlessDriver& driver) {
    const glm::vec2 centre = world_->screenSize() * 0.5f;
    // Never cleared here, so one press serves all later rounds.
    if (!held_) {
        GameSettings* settings = GameSettings::Instance();
        if (!roundOpen_ || !settings || settings->state != CharacterState::Idle) return;
        driver.PointerDown(ToReal(centre));
        held_ = true;
        pressedAt_ = world_->time();
        return;
    }
    // Also keeps a zero or NaN period out of the division below.
    if (width_ == 0.0f || !(period_ > 0.0f)) return;
    const double t = world_->time() - pressedAt_;
    // With period 2 and width 1/3, t = 0.5 gives sin = 1: a sixth of the screen right of centre.
    const double phase = 2.0 * std::numbers::pi * t / static_cast<double>(period_);
    const float x =
        centre.x + 0.5f * width_ * world_->screenSize().x * static_cast<float>(std::sin(phase));
    driver.PointerMove(ToReal({x, centre.y}));
}

}  // namespace dogrun
