/*
 * Creates a world's Haptics on demand and passes pulses to the installed device, raising zero or
 * negative lengths to 1 ms.
 */
#include "engine/audio/haptics.h"

#include <algorithm>

namespace engine {

Haptics& Haptics::Of(World& world) {
    if (auto* existing = world.GetSystem<Haptics>()) return *existing;
    return world.AddSystem<Haptics>();
}

bool Haptics::Pulse(int milliseconds) {
    if (!enabled_ || !device_) return false;
    return device_(std::max(milliseconds, 1));
}

}  // namespace engine
