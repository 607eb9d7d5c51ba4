/*
 * Tests the camera's sight triangle against a box around the object's renderers and moves a fade
 * level that decides which material lists they draw with. OnEnable gathers the renderers;
 * UpdateFade then runs the test, steps alpha_ and calls Apply below 1 or Restore at 1. Those two
 * share showingFaded_, which tells whether `own` holds lists to put back, so each changes it only
 * after its loop over the renderers.
 */
#include "engine/camera/camera_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/skinned_mesh.h"

namespace engine {

CameraFade::CameraFade(const CameraFade& other)
    : Component(other),
      fadedAlpha(other.fadedAlpha),
      fadeTime(other.fadeTime),
      margin(other.margin) {}

CameraFade& CameraFade::operator=(const CameraFade& other) {
    Component::operator=(other);
    fadedAlpha = other.fadedAlpha;
    fadeTime = other.fadeTime;
    margin = other.margin;
    // OnEnable gathers only into an empty list, so clearing it makes this component collect the
    // renderers of its own object.
    renderers_.clear();
    alpha_ = 1.0f;
    inTheWay_ = false;
    showingFaded_ = false;
    return *this;
}

namespace {

// The projections of the triangle (v0, v1, v2), placed relative to the box's centre, and of
// the box onto `axis` overlap. A zero axis separates nothing.
bool OverlapOn(const glm::vec3& axis, const glm::vec3& v0, const glm::vec3& v1, const glm::vec3& v2,
               const glm::vec3& half) {
    const float p0 = glm::dot(v0, axis);
    const float p1 = glm::dot(v1, axis);
    const float p2 = glm::dot(v2, axis);
    // The box's half length along the axis: half extents (1, 2, 3) on axis (1, 1, 0) give 3. The
    // axis need not be unit length, since the triangle's projections scale with it too.
    const float r =
        half.x * std::abs(axis.x) + half.y * std::abs(axis.y) + half.z * std::abs(axis.z);
    return !(std::max({p0, p1, p2}) < -r || std::min({p0, p1, p2}) > r);
}

// The world box of local bounds [lo, hi] under `model`.
void WorldBox(const glm::mat4& model, const glm::vec3& lo, const glm::vec3& hi, glm::vec3& min,
              glm::vec3& max) {
    const glm::vec3 c = glm::vec3(model * glm::vec4(0.5f * (lo + hi), 1.0f));
    const glm::vec3 e = 0.5f * (hi - lo);
    const glm::mat3 m(model);
    // Absolute matrix columns give the axis-aligned box around the transformed one without
    // visiting eight corners. A half size of (2, 1, 1) turned a quarter about y becomes (1, 1, 2).
    const glm::vec3 half = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
    min = c - half;
    max = c + half;
}

}  // namespace

bool CameraFade::TriangleMeetsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                  const glm::vec3& centre, const glm::vec3& half) {
    // Relative to the centre the box spans -half to half on each axis, which every test below
    // relies on.
    const glm::vec3 v0 = a - centre;
    const glm::vec3 v1 = b - centre;
    const glm::vec3 v2 = c - centre;
    // The box's faces.
    for (int i = 0; i < 3; ++i) {
        if (std::max({v0[i], v1[i], v2[i]}) < -half[i]) return false;
        if (std::min({v0[i], v1[i], v2[i]}) > half[i]) return false;
    }
    // The box's edges against the triangle's edges.
    const glm::vec3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    const glm::vec3 units[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const glm::vec3& e : edges) {
        for (const glm::vec3& u : units) {
            // An edge parallel to a box axis gives a zero cross product, which counts as
            // overlapping and so never rejects by mistake.
            if (!OverlapOn(glm::cross(u, e), v0, v1, v2, half)) return false;
        }
    }
    // The triangle's plane (a point or a segment has none, and the tests above suffice).
    return OverlapOn(glm::cross(edges[0], edges[1]), v0, v1, v2, half);
}

void CameraFade::Gather(GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* renderer = dynamic_cast<Renderer*>(c.get())) {
            // The material lists start empty; the first Apply fills them.
            renderers_.push_back({Ref<Renderer>(renderer), {}, {}, {}, {}});
        }
    }
    for (const auto& child : object.children()) Gather(*child);
}

bool CameraFade::Bounds(glm::vec3& centre, glm::vec3& half) const {
    glm::vec3 lo(0.0f), hi(0.0f);
    bool any = false;
    for (const Faded& f : renderers_) {
        const Renderer* renderer = f.renderer.Get();
        // Inactive objects do not widen the box, while a disabled renderer on an active object
        // still does.
        if (!renderer || renderer->IsDestroyed() || !renderer->gameObject().activeInHierarchy())
            continue;
        const MeshData* mesh = nullptr;
        if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) {
            if (const MeshAsset* asset = skinned->mesh.Get()) mesh = &asset->mesh();
        } else if (const auto* plain = dynamic_cast<const MeshRenderer*>(renderer)) {
            mesh = plain->meshData();
        }
        if (!mesh || mesh->positions.empty()) continue;
        glm::vec3 min, max;
        WorldBox(renderer->gameObject().transform().LocalToWorld(), mesh->boundsMin,
                 mesh->boundsMax, min, max);
        // The first box replaces the zero start values; merging with them would stretch the bounds
        // to the world's origin.
        lo = any ? glm::min(lo, min) : min;
        hi = any ? glm::max(hi, max) : max;
        any = true;
    }
    if (!any) return false;
    centre = 0.5f * (lo + hi);
    // Bounds from 2 to 6 with margin 1 give centre 4 and half extent 3. A negative margin counts
    // as 0, so it cannot shrink the box.
    half = 0.5f * (hi - lo) + glm::vec3(std::max(margin, 0.0f));
    return true;
}

void CameraFade::UpdateFade(const glm::vec3& eye, const glm::vec3& a, const glm::vec3& b,
                            bool hasSubject, double dt) {
    glm::vec3 centre, half;
    // The order matters: centre and half are set only when Bounds returns true, and the triangle
    // test reads them.
    inTheWay_ = hasSubject && Bounds(centre, half) && TriangleMeetsBox(eye, a, b, centre, half);
    const float target = inTheWay_ ? std::clamp(fadedAlpha, 0.0f, 1.0f) : 1.0f;
    if (fadeTime <= 0.0f) {
        alpha_ = target;
    } else {
        // Scaled by the distance to cover, so a full fade takes fadeTime whatever fadedAlpha is.
        // With both at 0.2 and dt 0.05 the step is 0.2, and four steps go from 1 to 0.2.
        const float step = static_cast<float>(dt / static_cast<double>(fadeTime)) *
                           (1.0f - std::clamp(fadedAlpha, 0.0f, 1.0f));
        // Clamping to the target stops overshoot and lets the level reach exactly 1, which is what
        // triggers Restore below.
        alpha_ =
            alpha_ < target ? std::min(target, alpha_ + step) : std::max(target, alpha_ - step);
    }
    if (alpha_ < 1.0f) {
        Apply();
    } else if (showingFaded_) {
        Restore();
    }
}

void CameraFade::Apply() {
    for (Faded& f : renderers_) {
        Renderer* renderer = f.renderer.Get();
        if (!renderer || renderer->IsDestroyed()) continue;
        if (!showingFaded_) {
            // Read only on the way into a fade; once the copies are set, the renderer's list would
            // be the copies themselves.
            f.own = renderer->sharedMaterials;
            if (f.own != f.copiedFrom) {  // first fade, or the renderer's list has changed
                f.copiedFrom = f.own;
                f.faded.clear();
                f.ownAlpha.clear();
                for (const Ref<Material>& m : f.own) {
                    // An empty slot stays empty but is still pushed, keeping the copies and alphas
                    // at the same indices as the originals.
                    Ref<Material> copy;
                    if (const Material* original = m.Get()) {
                        copy = renderer->CreateMaterialCopy(*original);
                        copy->transparent = true;
                    }
                    f.faded.push_back(copy);
                    f.ownAlpha.push_back(m ? m->color.a : 1.0f);
                }
            }
            renderer->SetMaterials(f.faded);
        }
        for (std::size_t i = 0; i < f.faded.size(); ++i) {
            // Computed from the stored alpha, since scaling the current one would compound each
            // frame. An original alpha of 0.5 at level 0.4 draws at 0.2.
            if (Material* m = f.faded[i].Get()) m->color.a = f.ownAlpha[i] * alpha_;
        }
    }
    showingFaded_ = true;
}

void CameraFade::Restore() {
    // OnDisable calls this even when no fade has run, and `own` may then be empty; setting it
    // would strip the renderers' materials.
    if (!showingFaded_) return;
    for (Faded& f : renderers_) {
        if (Renderer* renderer = f.renderer.Get(); renderer && !renderer->IsDestroyed()) {
            renderer->SetMaterials(f.own);
        }
    }
    showingFaded_ = false;
}

void CameraFade::OnEnable() {
    if (renderers_.empty()) Gather(gameObject());  // once: the copies are kept for later fades
    alpha_ = 1.0f;
    inTheWay_ = false;
    showingFaded_ = false;
    CameraSystem::Of(world()).Add(*this);
}

void CameraFade::OnDisable() {
    Restore();
    alpha_ = 1.0f;
    inTheWay_ = false;
    CameraSystem::Of(world()).Remove(*this);
}

void CameraFade::OnDestroyRequested() {
    if (auto* system = world().GetSystem<CameraSystem>()) system->Remove(*this);
}

}  // namespace engine
