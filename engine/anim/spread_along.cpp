/*
 * Rebuilds the whole row from the ends' current positions on each call; only the placed count is
 * kept in between.
 */
#include "engine/anim/spread_along.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SpreadAlong::Spread() {
    const GameObject* a = from.Get();
    const GameObject* b = to.Get();
    // Written as a negation so that a NaN spacing is rejected too.
    if (!a || !b || a->IsDestroyed() || b->IsDestroyed() || !(spacing > 0.0f)) return;
    const glm::vec3 start = a->transform().position();
    const glm::vec3 end = b->transform().position();
    const auto& children = gameObject().children();
    const float length = glm::length(end - start);
    // With length 12 and spacing 5, ceil(2.4) - 1 gives 2 children, at 1/3 and 2/3, so the gaps
    // are 4. Coinciding ends give -1, clamped to 0.
    const auto wanted = static_cast<int>(std::ceil(length / spacing)) - 1;
    const int n = std::clamp(wanted, 0, static_cast<int>(children.size()));
    for (int k = 0; k < static_cast<int>(children.size()); ++k) {
        GameObject& child = *children[static_cast<std::size_t>(k)];
        const bool show = k < n;
        if (child.activeSelf() != show) child.SetActive(show);
        if (!show) continue;
        const float t = static_cast<float>(k + 1) / static_cast<float>(n + 1);
        child.transform().SetPosition(start + (end - start) * t + offset);
    }
    placed_ = n;
}

}  // namespace engine
