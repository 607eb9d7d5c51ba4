#pragma once
// A camera's pose: where it is, where it looks and how wide it sees. Virtual cameras
// produce poses, the camera brain blends them, the renderer and the world-to-screen
// projection read them.
//
// Camera space: the camera looks along its local +z, its local +x is the screen's right and
// its local +y the screen's up (the world's own axes: x sideways, y up, z forward), so a
// camera with the identity rotation looks down the track.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Vertical field of view in degrees (perspective poses).
    float fieldOfView = 60.0f;
    /// Half the view's height in world units for an orthographic pose (a map seen from
    /// above: sizes do not shrink with distance); 0 or less: a perspective of fieldOfView.
    float orthographicSize = 0.0f;

    [[nodiscard]] bool IsOrthographic() const { return orthographicSize > 0.0f; }

    /// The view direction in world space (the rotated +z).
    [[nodiscard]] glm::vec3 Forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }

    /// Positions and fields of view mixed linearly, rotations along the shortest arc; `t` is
    /// 0 at `from` and 1 at `to`. Orthographic sizes mix linearly between two orthographic
    /// poses; between an orthographic and a perspective one the projection switches halfway.
    [[nodiscard]] static CameraPose Mix(const CameraPose& from, const CameraPose& to, float t);

    /// Projects a world point with this pose's projection (a perspective of its vertical
    /// field of view, or orthographic) and the aspect of `screenSize` (logical pixels). Returns screen x and y in pixels from the
    /// bottom-left and, in z, the depth: the distance along the view direction in world units.
    /// A point behind the camera has a negative depth (in perspective its x and y are mirrored
    /// through the centre and mean nothing on screen; a point in the camera's plane lands at
    /// the centre).
    [[nodiscard]] glm::vec3 WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const;

    /// World to camera space (x right, y up, +z ahead).
    [[nodiscard]] glm::mat4 ViewMatrix() const;
    /// Camera space to clip space for a GL viewport (depth -1 at `nearPlane`, +1 at
    /// `farPlane`); `aspect` is width / height.
    [[nodiscard]] glm::mat4 ProjectionMatrix(float aspect, float nearPlane, float farPlane) const;
};

/// The rotation whose +z points along `direction` with its +y as close to `up` as possible.
/// A zero direction gives the identity; looking straight along or against `up`, the screen's
/// up is the world's +z (a camera looking down has the track ahead at the top).
[[nodiscard]] glm::quat LookRotation(const glm::vec3& direction,
                                     const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

}  // namespace engine
