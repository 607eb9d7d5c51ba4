#pragma once
// The program's trace: one JSON object per line, each with "frame" (1-based), "time"
// (seconds of game time) and an "event": channel raises with their payloads, log records,
// analytics events, level instantiations, and the final summary.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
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
    /// A content file reloaded while the game runs ("Levels/3.json").
    void Reload(const std::string& file);
    void Summary(int rounds, int won, int lost, std::uint64_t frames);

private:
    void Write(const std::string& line);

    std::FILE* out_;
    const engine::World& world_;
};

}  // namespace dogrun
