/*
 * Passes each recorded event to an optional observer and then to the installed queue, or to a
 * built-in one while none is installed.
 */
#include "sdk/analytics_queue.h"

#include <utility>

namespace sdk {
namespace {

MemoryAnalyticsQueue& BuiltIn() {
    static MemoryAnalyticsQueue queue;
    return queue;
}

AnalyticsQueue* g_queue = nullptr;

std::function<void(const AnalyticsEvent&)>& Observer() {
    static std::function<void(const AnalyticsEvent&)> observer;
    return observer;
}

}  // namespace

bool MemoryAnalyticsQueue::Enqueue(const AnalyticsEvent& event) {
    events_.push_back(event);
    return true;
}

void SetAnalyticsQueue(AnalyticsQueue* queue) { g_queue = queue; }

AnalyticsQueue& CurrentAnalyticsQueue() { return g_queue ? *g_queue : BuiltIn(); }

void SetAnalyticsObserver(std::function<void(const AnalyticsEvent&)> observer) {
    Observer() = std::move(observer);
}

void RecordAnalytics(const AnalyticsEvent& event) {
    // The observer runs first, so it sees an event even when the queue then fails to keep it; that
    // result is dropped.
    if (Observer()) Observer()(event);
    (void)CurrentAnalyticsQueue().Enqueue(event);
}

}  // namespace sdk
