#pragma once
// The program's trace: one JSON object per line, each with "frame" (1-based), "time"
// (seconds of game time) and an "event": channel raises with their payloads, log records,
// analytics events, level instantiations, the run's play events, each round's sum-up, the
// world's pauses and resumes ("pause", "resume": game time stopped or running again), and the
// final summary. The play events:
//   {"event":"pickup","kind":"bone"|"thrown bone","bones":B}              B: the count after
//   {"event":"hit","kind":"ball"|"hydrant"|"pipe"|"dropping","bones":B,"after":A}
//   {"event":"hand_entered","hearts":K}  {"event":"hand_left","hearts":K}  K: hearts so far
//   {"event":"tunnel_entered"}  {"event":"tunnel_left"}
//   {"event":"finish","bones":B,"point":N,"points":P}
//   {"event":"round","level":L,"attempt":A,"outcome":"win"|"lose","bones":B,"point":N,
//    "points":P,"hits":H,"hearts":K,"frames":F}

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/round_watch.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/play_events.h"
#include "template/core/tvariable.h"

namespace dogrun {

class Trace {
public:
    /// Writes to `out` (not owned; may be stdout). Frames and times come from `world`.
    Trace(std::FILE* out, const engine::World& world) : out_(out), world_(world) {}

    void Raise(const std::string& channel, const TVariable* payload);
    void LogRecord(const engine::LogRecord& record);
    void Analytics(const std::string& name, int level, int attempt);
    void Level(int number, const std::string& asset);
    void Play(const PlayEvent& event);
    void Round(const RoundResult& round);
    /// Game time stopped (true) or runs again (false).
    void Paused(bool paused);
    /// A content file reloaded while the game runs ("Levels/3.json").
    void Reload(const std::string& file);
    void Summary(int rounds, int won, int lost, std::uint64_t frames);

private:
    void Write(const std::string& line);

    std::FILE* out_;
    const engine::World& world_;
};

}  // namespace dogrun
