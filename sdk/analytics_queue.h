#pragma once
// The game's analytics: the publisher events (game start, level start, failure, completion)
// as they leave the game. Nothing goes over a network: each event is handed to the observer
// (the program's trace) and kept in the installed queue, ready for a future uploader.
//
//   sdk::AnalyticsQueue& queue = ...;              // the program installs one at start-up
//   sdk::SetAnalyticsQueue(&queue);
//   sdk::SetAnalyticsObserver([](const sdk::AnalyticsEvent& e) { ... });
//
// Until the program installs a queue, a built-in in-memory one keeps the events (the web
// build and the tests). The desktop program installs the SQLite queue of sdk/desktop/, which
// writes into the preference store's file; it is linked only by the program, so the game
// library stays portable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// One publisher event. `name` is "game_start", "level_start", "level_fail" or
/// "level_complete"; the game start carries no level or attempt.
struct AnalyticsEvent {
    std::string name;
    std::optional<std::int32_t> level;
    std::optional<std::int32_t> attempt;

    friend bool operator==(const AnalyticsEvent& a, const AnalyticsEvent& b) {
        return a.name == b.name && a.level == b.level && a.attempt == b.attempt;
    }
};

/// Where events wait for an uploader.
class AnalyticsQueue {
public:
    virtual ~AnalyticsQueue() = default;
    /// Keeps the event; false (after logging why) when it could not be kept.
    virtual bool Enqueue(const AnalyticsEvent& event) = 0;
};

/// Keeps events in memory, in order; for the web build and the tests.
class MemoryAnalyticsQueue final : public AnalyticsQueue {
public:
    bool Enqueue(const AnalyticsEvent& event) override;
    [[nodiscard]] const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

/// Installs the queue events go to; the caller keeps it alive while installed. nullptr goes
/// back to the built-in in-memory queue.
void SetAnalyticsQueue(AnalyticsQueue* queue);
/// The queue events go to now. Never null.
AnalyticsQueue& CurrentAnalyticsQueue();

/// Told of every event, before it is queued (the program writes it to its trace). An empty
/// function removes the observer.
void SetAnalyticsObserver(std::function<void(const AnalyticsEvent&)> observer);

/// Sends one event: the observer, then the queue. Main thread only.
void RecordAnalytics(const AnalyticsEvent& event);

}  // namespace sdk
