#pragma once
// The game's analytics: the publisher events (game start, level start, failure, completion)
// as they leave the game. Nothing goes over a network: each event is handed to the world's
// observer (the program's trace) and kept in the world's queue, ready for a future uploader.
//
//   sdk::AnalyticsQueue& queue = ...;              // the program installs one at start-up
//   sdk::SetAnalyticsQueue(world, &queue);
//   sdk::SetAnalyticsObserver(world, [](const sdk::AnalyticsEvent& e) { ... });
//
// Both belong to the world (engine::World::Context): the events of game code go to those of
// the current world. Until the program installs a queue, an in-memory one of the world's own
// keeps the events (the web build and the tests). The desktop program installs the SQLite queue of sdk/desktop/, which
// writes into the preference store's file; it is linked only by the program, so the game
// library stays portable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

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

/// Installs the queue the world's events go to; the caller keeps it alive while installed.
/// nullptr goes back to the world's in-memory queue.
void SetAnalyticsQueue(engine::World& world, AnalyticsQueue* queue);
/// The queue the world's events go to now (its in-memory one until another is installed).
AnalyticsQueue& AnalyticsQueueOf(engine::World& world);

/// Told of every event of the world, before it is queued (the program writes it to its
/// trace). An empty function removes the observer.
void SetAnalyticsObserver(engine::World& world,
                          std::function<void(const AnalyticsEvent&)> observer);

/// While held, the world's events are dropped: neither observed nor queued (a designer's hot
/// reload reloads the scene, and that is no game start or round).
void HoldAnalytics(engine::World& world, bool hold);

/// Sends one event of the current world (engine::World::Current()): its observer, then its
/// queue. Outside every world the event goes nowhere.
void RecordAnalytics(const AnalyticsEvent& event);

}  // namespace sdk
