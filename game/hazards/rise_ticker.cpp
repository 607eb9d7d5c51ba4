/*
 * Ticks as the end figure climbs: LateUpdate asks Reached how many points the figure has passed
 * and plays one sound for each point gained since the last late frame.
 */
#include "game/hazards/rise_ticker.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "game/hazards/end_behaviours.h"

int RiseTicker::Reached() const {
    const auto* end = gameObject().GetComponent<EndBehaviours>();
    const engine::GameObject* figure = end ? end->endPlayer.Get() : nullptr;
    if (!figure) return -1;
    const float y = figure->transform().position().y;
    int count = 0;
    for (const auto& point : end->pointPositions) {
        const engine::GameObject* p = point.Get();
        // Points are listed from the foot up, so the first empty or higher one ends the count.
        if (!p || p->transform().position().y > y + tolerance) break;
        ++count;
    }
    return count;
}

void RiseTicker::Start() {
    reached_ = std::max(Reached(), 0);
}

void RiseTicker::LateUpdate() {
    const int now = Reached();
    if (now < 0) return;
    for (; reached_ < now; ++reached_) {
        // With the defaults the volume meets its cap of 1 when ticked_ is 15: 0.55 + 15 * 0.03.
        engine::Audio::Play(world(), sound, std::min(1.0f, volume + volumeStep * ticked_));
        ++ticked_;
    }
    reached_ = now;
}
