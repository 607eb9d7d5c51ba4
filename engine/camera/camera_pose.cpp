/*
 * Blends camera poses and turns them into screen points and matrices, and builds rotations from a
 * view direction. Everything is computed from the pose and the arguments, with no state kept
 * between calls. WorldToScreen and the matrices share the left-handed, +z ahead convention and
 * must change together, or projected points would drift from the drawn picture.
 */
#include "engine/camera/camera_pose.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace engine {

CameraPose CameraPose::Mix(const CameraPose& from, const CameraPose& to, float t) {
    CameraPose out;
    out.position = glm::mix(from.position, to.position, t);
    out.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, t));  // short arc
    out.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t;
    if (from.IsOrthographic() && to.IsOrthographic()) {
        out.orthographicSize =
            from.orthographicSize + (to.orthographicSize - from.orthographicSize) * t;
    } else {
        // Mixing towards a perspective pose's 0 would shrink the view instead: from size 10, t =
        // 0.9 would leave 1.
        out.orthographicSize = t < 0.5f ? from.orthographicSize : to.orthographicSize;
    }
    return out;
}

glm::vec3 CameraPose::WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const {
    // For a unit quaternion the conjugate is the inverse, so rotation must stay normalized.
    const glm::vec3 view = glm::conjugate(rotation) * (world - position);
    const float depth = view.z;
    const float aspect = screenSize.x / screenSize.y;
    if (IsOrthographic()) {
        const float ndcX = view.x / (orthographicSize * aspect);
        const float ndcY = view.y / orthographicSize;
        return {(ndcX + 1.0f) * 0.5f * screenSize.x, (ndcY + 1.0f) * 0.5f * screenSize.y, depth};
    }
    if (depth == 0.0f) return {screenSize.x * 0.5f, screenSize.y * 0.5f, 0.0f};
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At 90 degrees tanHalf is 1; on a 1080 square screen, view.x 5 at depth 10 gives 0.5, which
    // lands at pixel 810.
    const float ndcX = view.x / (depth * tanHalf * aspect);
    const float ndcY = view.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * screenSize.x, (ndcY + 1.0f) * 0.5f * screenSize.y, depth};
}

glm::mat4 CameraPose::ViewMatrix() const {
    return glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1.0f), -position);
}

glm::mat4 CameraPose::ProjectionMatrix(float aspect, float nearPlane, float farPlane) const {
    // Left-handed: camera space has +z ahead, as the world does.
    if (IsOrthographic()) {
        const float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    const float length = glm::length(direction);
    if (length <= 1e-6f) return {1.0f, 0.0f, 0.0f, 0.0f};
    const glm::vec3 forward = direction / length;
    glm::vec3 right = glm::cross(up, forward);
    // Looking straight down, this gives right (1, 0, 0) and trueUp (0, 0, 1).
    if (glm::length(right) <= 1e-6f) right = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), forward);
    right = glm::normalize(right);
    // This operand order keeps the three axes a proper rotation, which quat_cast needs; swapping
    // it would mirror them.
    const glm::vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

}  // namespace engine
