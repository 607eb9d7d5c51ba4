#pragma once
// A shake for a virtual camera: a decaying impulse added to the pose it films with (a hit, a
// landing), never to its object's transform, so the camera's follow and damping go on as if
// nothing shook.
//
//   auto* shake = chaseObject.AddComponent<engine::CameraShake>();   // beside the VirtualCamera
//   shake->amplitude = 0.3f;     // world units at full strength
//   shake->frequency = 15.0f;    // wobbles a second
//   shake->duration = 0.35f;     // seconds until still
//   shake->Shake();              // on a hit
//   engine::CameraShake::SetEnabled(world, false);   // the player's setting
//
// Shake(strength) starts an impulse of that strength (1 is `amplitude`), or tops up the one
// running to the larger of the two and starts its decay again. The offset is amplitude ×
// strength × (1 − t / duration)² along the camera's sideways and upward axes, wobbling at
// `frequency`, so it falls smoothly to exactly zero at `duration` (within a microsecond) and
// stays there. It advances
// with the virtual camera's update (game time, in the camera phase). While shakes are
// switched off for the world, Shake does nothing and a shake already running stops at once.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class World;

class CameraShake : public Component {
public:
    CameraShake() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------------

    /// World units of displacement at strength 1.
    float amplitude = 0.3f;
    /// Wobbles per second.
    float frequency = 15.0f;
    /// Seconds from a shake's start until it is still.
    float duration = 0.35f;

    // --- Operations ----------------------------------------------------------------------------

    /// Starts (or tops up) a shake of `strength` (negative counts as 0).
    void Shake(float strength = 1.0f);
    /// The displacement now, in the camera's own axes (x sideways, y up); zero when still.
    [[nodiscard]] glm::vec3 offset() const { return offset_; }
    /// Whether a shake is running.
    [[nodiscard]] bool shaking() const { return strength_ > 0.0f; }

    /// Advances by `dt` seconds; the VirtualCamera on the same object calls it in its update.
    void Step(double dt);

    /// Switches shakes for the whole world (on by default; the player's setting).
    static void SetEnabled(World& world, bool enabled);
    [[nodiscard]] static bool Enabled(World& world);

protected:
    void OnDisable() override;

private:
    void Stop();

    float strength_ = 0.0f;
    double elapsed_ = 0.0;
    glm::vec3 offset_{0.0f};
};

}  // namespace engine
