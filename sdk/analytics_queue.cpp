/*
 * Routes each recorded event to the current world's observer and then to its queue. The setters
 * write into one WorldAnalytics per world, which RecordAnalytics reads at the moment of the event,
 * so a change affects later events only.
 */
#include "sdk/analytics_queue.h"

#include <utility>

#include "engine/core/world.h"

namespace sdk {
namespace {

// One world's analytics.
struct WorldAnalytics {
    AnalyticsQueue* installed = nullptr;
    MemoryAnalyticsQueue own;
    std::function<void(const AnalyticsEvent&)> observer;
    bool held = false;
};

}  // namespace

bool MemoryAnalyticsQueue::Enqueue(const AnalyticsEvent& event) {
    events_.push_back(event);
    return true;
}

void SetAnalyticsQueue(engine::World& world, AnalyticsQueue* queue) {
    // Just the pointer changes: events already in the in-memory queue stay there and are not
    // passed on.
    world.Context<WorldAnalytics>().installed = queue;
}

AnalyticsQueue& AnalyticsQueueOf(engine::World& world) {
    WorldAnalytics& a = world.Context<WorldAnalytics>();
    return a.installed ? *a.installed : a.own;
}

void SetAnalyticsObserver(engine::World& world,
                          std::function<void(const AnalyticsEvent&)> observer) {
    world.Context<WorldAnalytics>().observer = std::move(observer);
}

void HoldAnalytics(engine::World& world, bool hold) {
    world.Context<WorldAnalytics>().held = hold;
}

void RecordAnalytics(const AnalyticsEvent& event) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    WorldAnalytics& a = world->Context<WorldAnalytics>();
    // Checked before the observer, so a held event reaches neither place.
    if (a.held) return;
    if (a.observer) a.observer(event);
    (void)(a.installed ? *a.installed : a.own).Enqueue(event);
}

}  // namespace sdk
