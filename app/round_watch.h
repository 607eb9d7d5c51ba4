#pragma once
// RoundWatch: sums up each round from what the program sees of it (the channels raised, the
// play events, the analytics events, the level instantiated), for the trace's "round" line
// and the playtest.
//
//   dogrun::RoundWatch watch(world);
//   ...raise observer:      watch.Raise(channel.name());
//                           if (auto round = watch.TakeEnded()) { ... }   // after OnEnd
//   ...play observer:       watch.Play(event);
//   ...analytics observer:  watch.Analytics(name, level, attempt);
//   ...level observer:      watch.Level(number);
//
// A round runs from OnAwake to OnEnd; an OnEnd whose round was neither won nor lost (a reset
// round's) gives nothing.

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/play_events.h"

namespace engine {
class World;
}

namespace dogrun {

struct RoundResult {
    int level = 0;    ///< the level instantiated in the round
    int attempt = 0;  ///< of the round's level_complete or level_fail (0 with neither)
    bool won = false;
    int bones = 0;             ///< the result taken at the tower; 0 for a run lost on the way
    int point = 0;             ///< the marker reached (0 for a run lost on the way)
    int points = 0;            ///< the tower's markers
    int hits = 0;              ///< hazards run into
    int hearts = 0;            ///< earned in the round
    std::uint64_t frames = 0;  ///< from OnStart to OnEnd
    bool finished = false;     ///< the tower was reached
};

class RoundWatch {
public:
    explicit RoundWatch(const engine::World& world) : world_(world) {}

    void Raise(std::string_view channel);
    void Play(const PlayEvent& event);
    void Analytics(std::string_view name, int level, int attempt);
    void Level(int number) { current_.level = number; }

    /// The round that the last OnEnd closed, once.
    std::optional<RoundResult> TakeEnded();

private:
    const engine::World& world_;
    RoundResult current_;
    std::uint64_t startFrame_ = 0;
    std::optional<RoundResult> ended_;
};

}  // namespace dogrun
