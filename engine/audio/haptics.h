#pragma once
// Vibration for game code: a short pulse of the phone's motor, where the platform has one.
//
//   engine::Haptics::Of(world).SetDevice([](int ms) { return engine::Vibrate(ms); });  // back end
//   engine::Haptics::Of(world).Pulse(40);       // a hit
//   engine::Haptics::Of(world).SetEnabled(false);   // the player's setting
//
// Without a device (desktop, headless, tests that install none) pulses go nowhere. The world
// system lives as long as the world, across scene loads.

#include <functional>

#include "engine/core/world.h"

namespace engine {

class Haptics : public WorldSystem {
public:
    /// The world's haptics, added to it on first use.
    static Haptics& Of(World& world);

    /// The platform's motor: asked for a pulse of so many milliseconds; returns whether it
    /// vibrated. Empty for none.
    using Device = std::function<bool(int milliseconds)>;
    void SetDevice(Device device) { device_ = std::move(device); }

    /// Switches pulses on or off (on by default).
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool enabled() const { return enabled_; }

    /// A pulse of `milliseconds` (at least 1); false when switched off, without a device, or
    /// when the device did not vibrate.
    bool Pulse(int milliseconds);

private:
    Device device_;
    bool enabled_ = true;
};

}  // namespace engine
