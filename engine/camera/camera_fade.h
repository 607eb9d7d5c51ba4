#pragma once
// CameraFade: an object that fades out of the way when it stands between the main camera and
// what the camera films (a tunnel's roof over the runner, a wall beside it), and comes back
// when it no longer does.
//
//   auto* fade = tunnelPiece.AddComponent<engine::CameraFade>();
//   fade->fadedAlpha = 0.2f;   // how much of it is left while it is in the way
//   fade->fadeTime = 0.2f;     // seconds from opaque to faded, and back
//   fade->margin = 1.0f;       // also when it stands within a unit of the sight lines
//
// What the camera films is its subject: the main camera's live virtual camera's follow target,
// or, when that camera has an extent target, the whole segment from the follow target to it.
// The sight lines are the triangle from the main camera's position to that segment. In every
// camera phase (after the virtual cameras and the brain have moved, so against the picture
// about to be drawn) each enabled CameraFade tests the world bounds of the renderers on its
// object and its children, grown by `margin` on every side, against that triangle. While they
// meet, the fade level moves linearly to `fadedAlpha`, otherwise back to 1, at 1 / `fadeTime`
// per second. Without a main camera or a subject nothing is in the way.
//
// How it fades: while the level is below 1 the renderers draw with transparent copies of their
// materials (made once, owned by the renderer) whose alpha is the original's times the level;
// when it is back at 1 they draw with their own list again, so an object that is not in the
// way costs the opaque pass nothing. Renderers are taken as they are when the component is
// enabled; code that changes their materials should do so while the object is not faded.
// Disabled renderers count too (a piece that is shown only when the runner reaches it is
// already faded when it appears). Disabling the component puts the renderers' own materials
// back at once.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderer.h"

namespace engine {

class CameraFade : public Component {
public:
    CameraFade() { takesFrameSteps_ = false; }
    /// A copy (Instantiate, or a recycled copy refilled) takes the designer fields only.
    CameraFade(const CameraFade& other);
    CameraFade& operator=(const CameraFade& other);

    // --- Designer fields ---------------------------------------------------------------------

    /// The opacity left while the object is in the way: 0 gone, 1 no fade.
    float fadedAlpha = 0.25f;
    /// Seconds of game time a fade from 1 to `fadedAlpha` (or back) takes; 0 switches at once.
    float fadeTime = 0.2f;
    /// World units the bounds are grown by on every side for the test.
    float margin = 0.0f;

    // --- State ---------------------------------------------------------------------------------

    /// The fade level now: 1 opaque, `fadedAlpha` fully faded.
    [[nodiscard]] float alpha() const { return alpha_; }
    /// Whether the last camera phase found the object in the way.
    [[nodiscard]] bool inTheWay() const { return inTheWay_; }

    /// One camera phase of `dt` seconds: `eye` is the main camera's position and `a`, `b` the
    /// ends of its subject (equal for a single point); `hasSubject` false when there is none.
    /// The CameraSystem calls it after the brains.
    void UpdateFade(const glm::vec3& eye, const glm::vec3& a, const glm::vec3& b, bool hasSubject,
                    double dt);

    /// Whether the triangle (a, b, c) meets the box of `centre` and half extents `half`
    /// (separating axes; a degenerate triangle is tested as its segment or point).
    [[nodiscard]] static bool TriangleMeetsBox(const glm::vec3& a, const glm::vec3& b,
                                               const glm::vec3& c, const glm::vec3& centre,
                                               const glm::vec3& half);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    struct Faded {
        Ref<Renderer> renderer;
        std::vector<Ref<Material>> own;         // the list it draws with when not faded
        std::vector<Ref<Material>> copiedFrom;  // the list `faded` was copied from
        std::vector<Ref<Material>> faded;       // transparent copies, slot by slot
        std::vector<float> ownAlpha;            // the originals' alpha, slot by slot
    };

    void Gather(GameObject& object);
    /// The world bounds of every renderer as a box; false when there is nothing to measure.
    bool Bounds(glm::vec3& centre, glm::vec3& half) const;
    void Apply();
    void Restore();

    std::vector<Faded> renderers_;
    float alpha_ = 1.0f;
    bool inTheWay_ = false;
    bool showingFaded_ = false;  // the renderers draw with the faded copies
};

}  // namespace engine
