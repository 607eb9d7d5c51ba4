#pragma once
// A moment as a compact UTC time stamp for names of kept copies ("20250314T101502Z", ISO 8601
// basic form, whole seconds). Stamps of the same length sort in time order as plain text.

#include <chrono>
#include <string>

namespace engine {

/// The UTC stamp of `when`, whole seconds.
[[nodiscard]] std::string UtcStamp(std::chrono::system_clock::time_point when);
/// The UTC stamp of now.
[[nodiscard]] inline std::string UtcStampNow() {
    return UtcStamp(std::chrono::system_clock::now());
}

}  // namespace engine
