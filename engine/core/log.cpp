/*
 * Sends each record to standard error, if enabled, and then to the registered sinks in the order
 * they were added. The sink list, the id counter and the console switch live in one function-local
 * static, created on first use, so logging works even during static initialisation.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only when level holds a value outside the enum.
    return "info";
}

namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view subsystem, std::string_view text) {
    LogState& state = State();
    if (state.console) {
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", LogLevelName(level),
                     static_cast<int>(subsystem.size()), subsystem.data(),
                     static_cast<int>(text.size()), text.data());
    }
    const LogRecord record{level, subsystem, text};
    // A sink may add or remove sinks; walk by index and re-check the bound.
    for (std::size_t i = 0; i < state.sinks.size(); ++i) {
        // Called through a copy, because a sink that adds or removes sinks can move or destroy the
        // stored function while it is still running.
        LogSink sink = state.sinks[i].sink;
        sink(record);
    }
}

int AddSink(LogSink sink) {
    LogState& state = State();
    const int id = state.nextId++;
    state.sinks.push_back({id, std::move(sink)});
    return id;
}

void RemoveSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void SetConsoleEnabled(bool enabled) { State().console = enabled; }

}  // namespace Log
}  // namespace engine
