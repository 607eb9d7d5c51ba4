/*
 * Keeps one observer in each world's context and calls it directly with each reported event; with
 * no current world, no stored record or an empty observer, the report is dropped.
 */
#include "game/play_events.h"

#include <utility>

#include "engine/core/world.h"

namespace {
// The observer, in the world's context.
struct WorldPlayObserver {
    PlayObserver observer;
};
}  // namespace

void SetPlayObserver(engine::World& world, PlayObserver observer) {
    world.Context<WorldPlayObserver>().observer = std::move(observer);
}

void ReportPlay(const PlayEvent& event) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    const WorldPlayObserver* found = world->FindContext<WorldPlayObserver>();
    if (found && found->observer) found->observer(event);
}
