#include "game/ui/progress_bar.h"

#include <algorithm>

void ProgressBar::Start() {
    if (target) startZ_ = target->transform().position().z;
    Show();
}

void ProgressBar::LateUpdate() {
    if (target && finish) {
        const float z = target->transform().position().z;
        if (!startZ_) startZ_ = z;
        const float span = finish->transform().position().z - *startZ_;
        // Written so that a NaN from a broken transform shows an empty bar, not a full one.
        const float p = span > 0.0f ? (z - *startZ_) / span : 0.0f;
        progress_ = p > 0.0f ? std::min(p, 1.0f) : 0.0f;
    } else if (target && !startZ_) {
        startZ_ = target->transform().position().z;
    }
    Show();
}

void ProgressBar::Show() {
    if (fill) fill->fillAmount = progress_;
}
