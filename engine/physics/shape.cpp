/*
 * Turns a collider's local description into one world form, a core box grown by a radius, and
 * derives reach, volume and inertia from that form. PlaceShape is the step where the three kinds
 * differ; Bounds, Volume and PrincipalInertia read the placed result alone and take a radius of 0
 * to mean a box. Aabb::Swept and Aabb::Union widen the bounds to cover a motion or a second box.
 */
#include "engine/physics/shape.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

ColliderShape ColliderShape::Box(glm::vec3 center, glm::vec3 size) {
    ColliderShape s;
    s.type = ShapeType::Box;
    s.center = center;
    s.size = size;
    return s;
}

ColliderShape ColliderShape::Sphere(glm::vec3 center, float radius) {
    ColliderShape s;
    s.type = ShapeType::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ColliderShape ColliderShape::Capsule(glm::vec3 center, float radius, float height, int axis) {
    ColliderShape s;
    s.type = ShapeType::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    return s;
}

// Each axis is settled alone: the sign of its dot with `dir` picks the near or far face, so the
// result is a corner of the core. A `dir` at right angles to an axis takes its positive face. The
// radius is not added.
glm::vec3 WorldShape::Support(const glm::vec3& dir) const {
    glm::vec3 p = center;
    for (int i = 0; i < 3; ++i) {
        const float d = glm::dot(dir, axes[i]);
        p += axes[i] * (d >= 0.0f ? half[i] : -half[i]);
    }
    return p;
}

Aabb Aabb::Swept(const glm::vec3& motion) const {
    return {glm::min(min, min + motion), glm::max(max, max + motion)};
}

Aabb Aabb::Union(const Aabb& o) const {
    return {glm::min(min, o.min), glm::max(max, o.max)};
}

WorldShape PlaceShape(const ColliderShape& shape, const glm::vec3& position,
                      const glm::quat& rotation, const glm::vec3& scale) {
    WorldShape w;
    // The offset uses the signed scale, so a negative scale mirrors it; the sizes below use the
    // magnitude.
    w.center = position + rotation * (shape.center * scale);
    w.axes = glm::mat3_cast(rotation);
    const glm::vec3 s = glm::abs(scale);
    switch (shape.type) {
        case ShapeType::Box:
            w.half = glm::abs(shape.size) * s * 0.5f;
            w.radius = 0.0f;
            break;
        case ShapeType::Sphere:
            w.half = glm::vec3(0.0f);
            w.radius = std::fabs(shape.radius) * std::max(s.x, std::max(s.y, s.z));
            break;
        case ShapeType::Capsule: {
            // The clamp keeps an axis outside 0..2 from indexing past the vectors. The other two
            // follow cyclically: axis 2 gives b = 0 and c = 1.
            const int a = std::clamp(shape.axis, 0, 2);
            const int b = (a + 1) % 3;
            const int c = (a + 2) % 3;
            w.radius = std::fabs(shape.radius) * std::max(s[b], s[c]);
            const float halfLength = 0.5f * std::fabs(shape.height) * s[a];
            w.half = glm::vec3(0.0f);
            // The caps add the radius back at both ends: height 2 and radius 0.5 at scale 1 leave
            // a half segment of 0.5, and 2 · (0.5 + 0.5) = 2. Height 0.8 would give -0.1, so it is
            // cut to 0.
            w.half[a] = std::max(0.0f, halfLength - w.radius);
            break;
        }
    }
    return w;
}

Aabb Bounds(const WorldShape& shape) {
    glm::vec3 extent(shape.radius);
    // The reach along a world axis is the sum of what each core axis projects onto it. A 1 m cube
    // turned 45° about z reaches 0.354 + 0.354 = 0.707 in x and y.
    for (int i = 0; i < 3; ++i) extent += glm::abs(shape.axes[i]) * shape.half[i];
    return {shape.center - extent, shape.center + extent};
}

float Volume(const WorldShape& shape) {
    constexpr float kPi = 3.14159265358979f;
    const glm::vec3 e = shape.half * 2.0f;
    const float r = shape.radius;
    if (r <= 0.0f) return e.x * e.y * e.z;
    // Point or segment core (the only rounded cores the colliders make).
    const float length = e.x + e.y + e.z;
    // Cylinder plus the ball the two caps make; a sphere has length 0 and keeps just the ball.
    return kPi * r * r * length + (4.0f / 3.0f) * kPi * r * r * r;
}

glm::vec3 PrincipalInertia(const WorldShape& shape, float mass) {
    const float r = shape.radius;
    if (r <= 0.0f) {
        const glm::vec3 e = shape.half * 2.0f;
        const glm::vec3 sq = e * e;
        // Solid box: a 6 kg cube of 1 m gets (1 + 1) · 6 / 12 = 1 kg·m² per axis.
        return glm::vec3(sq.y + sq.z, sq.x + sq.z, sq.x + sq.y) * (mass / 12.0f);
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
        if (shape.half[i] > shape.half[axis]) axis = i;
    }
    const float h = shape.half[axis] * 2.0f;  // cylinder length
    if (h <= 0.0f) return glm::vec3(0.4f * mass * r * r);
    // Capsule: a cylinder plus two hemispheres, mass shared by volume.
    const float cyl = r * r * h;
    const float caps = (4.0f / 3.0f) * r * r * r;
    // π stands in both volumes and cancels, so it is left out. Radius 0.5 and length 1 give 0.25 /
    // (0.25 + 0.167), so the cylinder takes 60% of the mass.
    const float mc = mass * cyl / (cyl + caps);
    const float ms = mass - mc;
    const float along = mc * r * r * 0.5f + ms * 0.4f * r * r;
    // The cap terms shift the hemispheres out to the cylinder's ends. 0.375 · h · r comes from a
    // hemisphere's centre of mass lying 3/8 r beyond its flat face.
    const float across =
        mc * (h * h / 12.0f + r * r * 0.25f) + ms * (0.4f * r * r + h * h * 0.25f + 0.375f * h * r);
    glm::vec3 inertia(across);
    inertia[axis] = along;
    return inertia;
}

}  // namespace engine::physics
