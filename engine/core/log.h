#pragma once
// The log: information, warnings and errors, each record carrying its level, the subsystem
// that wrote it and its text as separate fields. The text is exactly the message the game
// logs; formatting for a terminal or a trace is the sink's business.

#include <functional>
#include <string>
#include <string_view>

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

/// Adds a sink that receives every later record; returns an id for RemoveSink.
int AddSink(LogSink sink);
void RemoveSink(int id);
/// Whether records also go to standard error (on by default; tests and tools may mute it).
void SetConsoleEnabled(bool enabled);

}  // namespace Log
}  // namespace engine
