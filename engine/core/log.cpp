/*
 * Write builds one record over the caller's text without copying it, and the same record goes to
 * the current world's sinks, if a world is current, and then to the process's.
 */
#include "engine/core/log.h"

#include "engine/core/world.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

namespace {

// The process's part of the log: standard error and the process sinks.
struct LogState {
    LogSinks sinks;
    bool console = true;
};

LogState& State() {
    // Built on first use, so logging also works while other static objects are still being
    // constructed.
    static LogState state;
    return state;
}

}  // namespace

int LogSinks::Add(LogSink sink) {
    const int id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

// Ids count up and are not reused, so an old id cannot remove a later sink; an unknown one does
// nothing.
void LogSinks::Remove(int id) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->id == id) {
            sinks_.erase(it);
            return;
        }
    }
}

void LogSinks::Deliver(const LogRecord& record) const {
    // A sink may add or remove sinks; walk by index and re-check the bound.
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        // The copy keeps the callable alive while it runs, even if it removes itself or an added
        // sink makes the vector reallocate.
        LogSink sink = sinks_[i].sink;
        sink(record);
    }
}

namespace Log {

void Write(LogLevel level, std::string_view subsystem, std::string_view text) {
    LogState& state = State();
    if (state.console) {
        // A string_view need not end in a zero byte, so each length is passed along.
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", LogLevelName(level),
                     static_cast<int>(subsystem.size()), subsystem.data(),
                     static_cast<int>(text.size()), text.data());
    }
    const LogRecord record{level, subsystem, text};
    if (World* world = World::Current()) world->log().Deliver(record);
    state.sinks.Deliver(record);
}

int AddSink(LogSink sink) {
    return State().sinks.Add(std::move(sink));
}

void RemoveSink(int id) {
    State().sinks.Remove(id);
}

void SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}

}  // namespace Log
}  // namespace engine
