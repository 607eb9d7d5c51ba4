#include "game/ui/scale_pop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/label.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Frames of float seconds: a microsecond short of the end is the end.
constexpr double kTolerance = 1e-6;
}  // namespace

void ScalePop::Start() {
    rest_ = transform().localScale();
    text_ = Text();
    started_ = true;
}

std::string ScalePop::Text() const {
    const auto* label = gameObject().GetComponent<engine::Label>();
    return label ? label->text : std::string();
}

void ScalePop::Play() {
    if (!started_) Start();
    // Past the top, go back to the rising side at the same size: no jump when pops come fast.
    elapsed_ = playing_ ? std::min(elapsed_, static_cast<double>(time) - elapsed_) : 0.0;
    if (elapsed_ < 0.0) elapsed_ = 0.0;
    playing_ = true;
}

void ScalePop::Rest() {
    playing_ = false;
    elapsed_ = 0.0;
    transform().SetLocalScale(rest_);
}

void ScalePop::Update() {
    if (onTextChange) {
        std::string now = Text();
        if (now != text_) {
            text_ = std::move(now);
            Play();
        }
    }
    if (!playing_) return;
    elapsed_ += world().deltaTimeExact();
    if (!(time > 0.0f) || elapsed_ >= static_cast<double>(time) - kTolerance) {
        Rest();
        return;
    }
    const auto swell = static_cast<float>(std::sin(kPi * elapsed_ / time));
    transform().SetLocalScale(rest_ * (glm::vec3(1.0f) + (peak - glm::vec3(1.0f)) * swell));
}

void ScalePop::OnDisable() {
    if (playing_) Rest();
}
