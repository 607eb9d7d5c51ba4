#pragma once
// The log: information, warnings and errors, each record carrying its level, the subsystem
// that wrote it and its text as separate fields. The text is exactly the message the game
// logs; formatting for a terminal or a trace is the sink's business.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// "info", "warning" or "error".
const char* LogLevelName(LogLevel level);

/// One record as sinks see it; the views are valid only during the sink call.
struct LogRecord {
    LogLevel level;
    std::string_view subsystem;
    std::string_view text;
};

using LogSink = std::function<void(const LogRecord&)>;

/// The sinks of one world (World::log()): told of every record written while that world is
/// current, on its thread. A sink may add or remove sinks.
class LogSinks {
public:
    /// Adds a sink that receives every later record; returns an id for Remove.
    int Add(LogSink sink);
    void Remove(int id);
    /// Hands the record to every sink, in the order they were added.
    void Deliver(const LogRecord& record) const;

private:
    struct Entry {
        int id;
        LogSink sink;
    };
    std::vector<Entry> sinks_;
    int nextId_ = 1;
};

// Every record goes to standard error (unless muted), then to the sinks of the current world
// (World::Current()), then to the process's sinks. The console and the process's sinks are
// the process's own, as standard error is: tests' captures and tools hear every world there;
// add and remove them while no other thread runs a world.
namespace Log {

void Write(LogLevel level, std::string_view subsystem, std::string_view text);
inline void Info(std::string_view subsystem, std::string_view text) {
    Write(LogLevel::Info, subsystem, text);
}
inline void Warning(std::string_view subsystem, std::string_view text) {
    Write(LogLevel::Warning, subsystem, text);
}
inline void Error(std::string_view subsystem, std::string_view text) {
    Write(LogLevel::Error, subsystem, text);
}

/// Adds a process sink that receives every later record of every world and of none; returns
/// an id for RemoveSink. A world's own sinks are World::log().
int AddSink(LogSink sink);
void RemoveSink(int id);
/// Whether records also go to standard error (on by default; tests and tools may mute it).
void SetConsoleEnabled(bool enabled);

}  // namespace Log
}  // namespace engine
