/*
 * Registers a log sink that joins each record into one line and passes it to the console method
 * matching its level.
 */
#include "engine/platform/web_console.h"

#include <emscripten/emscripten.h>

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_console_line, (int level, const char* text, int length), {
    var line = UTF8ToString(text, length);
    if (level === 2) console.error(line);
    else if (level === 1) console.warn(line);
    else console.log(line);
});
// clang-format on

int LevelCode(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return 0;
        case LogLevel::Warning:
            return 1;
        case LogLevel::Error:
            return 2;
    }
    // Reached only by a value outside the enumerators, which is then printed as plain output.
    return 0;
}

}  // namespace

int LogToBrowserConsole() {
    // Turned off so that a record is not written both there and by the sink.
    Log::SetConsoleEnabled(false);
    return Log::AddSink([](const LogRecord& r) {
        std::string line;
        // The 2 is for ": ", so "web" and "ready" reserve 10 bytes.
        line.reserve(r.subsystem.size() + 2 + r.text.size());
        line.append(r.subsystem).append(": ").append(r.text);
        dogrun_console_line(LevelCode(r.level), line.data(), static_cast<int>(line.size()));
    });
}

}  // namespace engine
