#include "game/play_events.h"

#include <utility>

namespace {
PlayObserver& Observer() {
    static PlayObserver observer;
    return observer;
}
}  // namespace

void SetPlayObserver(PlayObserver observer) {
    Observer() = std::move(observer);
}

void ReportPlay(const PlayEvent& event) {
    if (Observer()) Observer()(event);
}
