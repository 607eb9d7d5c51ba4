#pragma once
// The engine's log on the browser's console: each record as one line, "subsystem: text",
// through console.log, console.warn or console.error by its level, so the browser's filters
// and the page's tests tell them apart (standard error would reach the page as warnings
// only). Emscripten only.

namespace engine {

/// Sends every later log record to the console, and no longer to standard error; returns the
/// sink's id for Log::RemoveSink.
int LogToBrowserConsole();

}  // namespace engine
