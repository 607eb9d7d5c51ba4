/*
 * Narrow-phase collision for convex shapes: core distances, overlap at rest and along a straight
 * move, contact manifolds and ray casts. A shape is treated as a core (point, segment or box)
 * grown by a radius, so a query classifies the core, works on it and brings the radius back in at
 * the end or in the ray formula. Pairs with a simple closed formula use it, box overlap uses
 * separating axes, and harder pairs go through the iterative distance solver. Contact normals run
 * from the first shape to the second, and pair routines written for one order are called swapped
 * and then flipped. No state survives between calls.
 */
#include "engine/physics/collide.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine::physics {
namespace {

// --- Core classification ----------------------------------------------------------------

enum class Core { Point, Segment, Box };

// Colliders only make three kinds of core: boxes (radius 0), points (spheres) and segments
// (capsules). A rounded core with two or more extents is treated as a box core.
Core KindOf(const WorldShape& s) {
    // Tested before the extents are counted, so a shape without radius is a box even if it is flat
    // or has no size. Point and Segment therefore imply a positive radius.
    if (s.radius <= 0.0f) return Core::Box;
    int extents = 0;
    for (int i = 0; i < 3; ++i) extents += s.half[i] > 0.0f ? 1 : 0;
    if (extents == 0) return Core::Point;
    if (extents == 1) return Core::Segment;
    return Core::Box;
}

struct Segment {
    glm::vec3 p0, p1;
};

Segment SegmentOf(const WorldShape& s) {
    // Adds up all three scaled axes, which gives a segment end only because a Segment core has a
    // single non-zero extent. With half = (0, 0.5, 0) the ends lie 0.5 either side of the centre
    // along axes[1].
    glm::vec3 h(0.0f);
    for (int i = 0; i < 3; ++i) h += s.axes[i] * s.half[i];
    return {s.center - h, s.center + h};
}

glm::vec3 ClosestOnSegment(const Segment& s, const glm::vec3& p) {
    const glm::vec3 d = s.p1 - s.p0;
    const float dd = glm::dot(d, d);
    // Both ends coincide, so there is no direction to project on and the division by dd must be
    // avoided.
    if (dd <= 0.0f) return s.p0;
    // The projection gives the fraction along the segment; clamping keeps points beyond an end on
    // that end. For a segment from x = 0 to x = 4 and a point at x = 5, t is 1.25 and becomes 1.
    const float t = std::clamp(glm::dot(p - s.p0, d) / dd, 0.0f, 1.0f);
    return s.p0 + d * t;
}

// Closest points of two segments (Ericson, Real-Time Collision Detection, 5.1.9).
void ClosestSegmentSegment(const Segment& a, const Segment& b, glm::vec3& onA, glm::vec3& onB) {
    // s and t are the fractions along a and b. For a from (0,0,0) to (2,0,0) and b from (1,1,-1)
    // to (1,1,1): aa = ee = 4, f = 2, c = -2, bb = 0, so s = 8/16 = 0.5 and t = 2/4 = 0.5, giving
    // (1,0,0) and (1,1,0).
    const glm::vec3 d1 = a.p1 - a.p0;
    const glm::vec3 d2 = b.p1 - b.p0;
    const glm::vec3 r = a.p0 - b.p0;
    const float aa = glm::dot(d1, d1);
    const float ee = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    constexpr float kEps = 1e-12f;
    float s = 0.0f;
    float t = 0.0f;
    if (aa <= kEps && ee <= kEps) {
        onA = a.p0;
        onB = b.p0;
        return;
    }
    if (aa <= kEps) {
        // Only a is a point, so s stays 0 and its position is projected onto b.
        t = std::clamp(f / ee, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (ee <= kEps) {
            s = std::clamp(-c / aa, 0.0f, 1.0f);
        } else {
            const float bb = glm::dot(d1, d2);
            const float denom = aa * ee - bb * bb;
            // denom tends to zero for parallel segments, where many pairs are equally close.
            // Taking s = 0 picks one of them, and t is then derived from it.
            s = denom > kEps ? std::clamp((bb * f - c * ee) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for the chosen s, still unclamped. If it falls outside b, it is pinned to
            // that end and s has to be solved again for the pinned point, otherwise the pair would
            // no longer be the closest.
            t = (bb * s + f) / ee;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / aa, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((bb - c) / aa, 0.0f, 1.0f);
            }
        }
    }
    onA = a.p0 + d1 * s;
    onB = b.p0 + d2 * t;
}

glm::vec3 ToLocal(const WorldShape& box, const glm::vec3& p) {
    // Projecting on the axes inverts ToWorld only while they are perpendicular and of unit length.
    const glm::vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

glm::vec3 ToWorld(const WorldShape& box, const glm::vec3& local) {
    return box.center + box.axes * local;
}

glm::vec3 ClosestOnBox(const WorldShape& box, const glm::vec3& p) {
    // A point inside the box passes the clamp unchanged, so its distance to the result is zero up
    // to rounding.
    const glm::vec3 local = glm::clamp(ToLocal(box, p), -box.half, box.half);
    return ToWorld(box, local);
}

// --- GJK ---------------------------------------------------------------------------------
// Distance between two convex cores given by support functions. The swept variant adds a
// segment [0, sweep] to core A (Minkowski sum), which is all a linear sweep needs.

struct SupportA {
    // Borrowed, so the shape has to outlive the solver call that uses this support function.
    const WorldShape* shape;
    glm::vec3 sweep;
    glm::vec3 operator()(const glm::vec3& d) const {
        glm::vec3 p = shape->Support(d);
        // The farthest point of a Minkowski sum is the sum of the farthest points. The sweep
        // segment contributes its far end when that lies along d and its start, zero, otherwise,
        // so a zero sweep leaves the shape as it is.
        if (glm::dot(d, sweep) > 0.0f) p += sweep;
        return p;
    }
};

// Keeps the two surface points next to their difference, so the weights that locate the closest
// point in difference space can also rebuild the matching points on both cores.
struct SimplexVertex {
    glm::vec3 a, b, w;  // w = a - b
};

// Only the first `count` entries mean anything. After a solve their weights add up to 1, and a
// count of 4 lasts only until the tetrahedron is reduced to a face, edge or vertex, or found to
// hold the origin.
struct Simplex {
    SimplexVertex v[4];
    float bary[4];
    int count = 0;
};

// Reduces a segment simplex to the feature closest to the origin; returns that point.
glm::vec3 SolveSegment(Simplex& s) {
    const glm::vec3 a = s.v[0].w;
    const glm::vec3 b = s.v[1].w;
    const glm::vec3 ab = b - a;
    // Left undivided and compared with the squared length below. For a = (-1,1,0) and b = (3,1,0),
    // t = 4 and len2 = 16, so u = 0.25 and the result is (0,1,0).
    const float t = glm::dot(-a, ab);
    // Also catches two equal vertices, where t is 0, so the division by len2 further down is not
    // reached with a zero length.
    if (t <= 0.0f) {
        s.count = 1;
        s.bary[0] = 1.0f;
        return a;
    }
    const float len2 = glm::dot(ab, ab);
    if (t >= len2) {
        // The surviving vertex has to move to slot 0, because a count of 1 refers to that slot.
        s.v[0] = s.v[1];
        s.count = 1;
        s.bary[0] = 1.0f;
        return b;
    }
    const float u = t / len2;
    s.bary[0] = 1.0f - u;
    s.bary[1] = u;
    return a + ab * u;
}

// Closest feature of triangle (v0, v1, v2) to the origin (Ericson 5.1.5), written into `out`.
glm::vec3 SolveTriangle(const SimplexVertex& va, const SimplexVertex& vb, const SimplexVertex& vc,
                        Simplex& out) {
    // Tests the regions nearest to each vertex and edge before the interior. The input vertices
    // must not live inside `out`, since its slots are overwritten while the inputs are still being
    // read.
    const glm::vec3 a = va.w;
    const glm::vec3 b = vb.w;
    const glm::vec3 c = vc.w;
    const glm::vec3 ab = b - a;
    const glm::vec3 ac = c - a;
    const glm::vec3 ap = -a;
    const float d1 = glm::dot(ab, ap);
    const float d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        out.v[0] = va;
        out.bary[0] = 1.0f;
        out.count = 1;
        return a;
    }
    const glm::vec3 bp = -b;
    const float d3 = glm::dot(ab, bp);
    const float d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        out.v[0] = vb;
        out.bary[0] = 1.0f;
        out.count = 1;
        return b;
    }
    // Proportional to the signed area of the triangle formed by the origin's projection, a and b.
    // Zero or less means the origin lies on the outer side of edge ab; the signs of d1 and d3 then
    // confirm it falls between the two ends.
    const float vcArea = d1 * d4 - d3 * d2;
    if (vcArea <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        // d1 - d3 equals the squared length of ab, so v is the fraction along that edge.
        const float v = d1 / (d1 - d3);
        out.v[0] = va;
        out.v[1] = vb;
        out.bary[0] = 1.0f - v;
        out.bary[1] = v;
        out.count = 2;
        return a + ab * v;
    }
    const glm::vec3 cp = -c;
    const float d5 = glm::dot(ab, cp);
    const float d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        out.v[0] = vc;
        out.bary[0] = 1.0f;
        out.count = 1;
        return c;
    }
    const float vbArea = d5 * d2 - d1 * d6;
    if (vbArea <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float w = d2 / (d2 - d6);
        out.v[0] = va;
        out.v[1] = vc;
        out.bary[0] = 1.0f - w;
        out.bary[1] = w;
        out.count = 2;
        return a + ac * w;
    }
    const float vaArea = d3 * d6 - d5 * d4;
    if (vaArea <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        // The two terms add up to the squared length of bc, which makes w the fraction from b
        // towards c.
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        out.v[0] = vb;
        out.v[1] = vc;
        out.bary[0] = 1.0f - w;
        out.bary[1] = w;
        out.count = 2;
        return b + (c - b) * w;
    }
    // No vertex or edge region matched, so the projection is inside the face. The three areas
    // divided by their sum are the barycentric weights.
    const float denom = 1.0f / (vaArea + vbArea + vcArea);
    const float v = vbArea * denom;
    const float w = vcArea * denom;
    out.v[0] = va;
    out.v[1] = vb;
    out.v[2] = vc;
    out.bary[0] = 1.0f - v - w;
    out.bary[1] = v;
    out.bary[2] = w;
    out.count = 3;
    return a + ab * v + ac * w;
}

// True when the origin and `d` lie on opposite sides of plane (a, b, c), or the
// tetrahedron is too flat to tell (then the face is examined as if the origin were outside).
bool OriginOutside(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float signOrigin = glm::dot(-a, n);
    const float signD = glm::dot(d - a, n);
    // The normal is not of unit length, so both sides carry its squared length. The test amounts
    // to d being within 1e-6 of the plane.
    if (signD * signD <= 1e-12f * glm::dot(n, n)) return true;
    // An origin exactly on the plane gives a product of zero and counts as not outside.
    return signOrigin * signD < 0.0f;
}

// Reduces a tetrahedron; returns false when the origin is inside it.
bool SolveTetrahedron(Simplex& s, glm::vec3& closest) {
    // Copies are needed because s is overwritten inside the loop while later faces still refer to
    // the original vertices.
    const SimplexVertex v0 = s.v[0];
    const SimplexVertex v1 = s.v[1];
    const SimplexVertex v2 = s.v[2];
    const SimplexVertex v3 = s.v[3];
    // Each row holds the three vertices of a face, followed by the opposite vertex that tells
    // which side is the inner one.
    const SimplexVertex* faces[4][4] = {
        {&v0, &v1, &v2, &v3}, {&v0, &v2, &v3, &v1}, {&v0, &v3, &v1, &v2}, {&v1, &v3, &v2, &v0}};
    float best = FLT_MAX;
    bool outside = false;
    for (const auto& f : faces) {
        if (!OriginOutside(f[0]->w, f[1]->w, f[2]->w, f[3]->w)) continue;
        outside = true;
        Simplex candidate;
        const glm::vec3 p = SolveTriangle(*f[0], *f[1], *f[2], candidate);
        const float d = glm::dot(p, p);
        // The origin can be outside several faces at once, so the closest result over those faces
        // is kept. When there is none, `closest` is left unset and the caller must rely on the
        // return value.
        if (d < best) {
            best = d;
            s = candidate;
            closest = p;
        }
    }
    return outside;
}

// Works on the difference A - B, whose distance to the origin is the distance between the cores. v
// is the point of the current simplex closest to the origin; each round adds the extreme vertex
// towards the origin and reduces again, for at most 48 rounds. When the cores are found to
// overlap, the distance is zero and the points are not computed, so callers must check the
// distance before using them.
ClosestPoints Gjk(const SupportA& supportA, const WorldShape& b, const glm::vec3& startDir) {
    Simplex s;
    glm::vec3 v = startDir;
    // Coinciding centres give a zero start direction, which would not select a support point, so
    // an arbitrary axis stands in.
    if (glm::dot(v, v) < 1e-12f) v = glm::vec3(1.0f, 0.0f, 0.0f);
    {
        const glm::vec3 pa = supportA(-v);
        const glm::vec3 pb = b.Support(v);
        s.v[0] = {pa, pb, pa - pb};
        s.bary[0] = 1.0f;
        s.count = 1;
        v = s.v[0].w;
    }
    ClosestPoints result;
    for (int iteration = 0; iteration < 48; ++iteration) {
        const float vv = glm::dot(v, v);
        // The closest point has reached the origin, so the cores touch or overlap.
        if (vv <= 1e-14f) {
            result.distance = 0.0f;
            return result;
        }
        const glm::vec3 pa = supportA(-v);
        const glm::vec3 pb = b.Support(v);
        // w has the smallest dot product with v in the whole difference, so dot(v, w) / |v| is a
        // lower bound on the true distance. The loop may stop once this bound meets |v| within a
        // relative 1e-6.
        const glm::vec3 w = pa - pb;
        // No further progress towards the origin: v is the closest point.
        if (vv - glm::dot(v, w) <= 1e-6f * vv) break;
        // A vertex already in the simplex adds nothing and would only produce a flat triangle or
        // tetrahedron.
        bool duplicate = false;
        for (int i = 0; i < s.count; ++i) {
            const glm::vec3 d = s.v[i].w - w;
            if (glm::dot(d, d) <= 1e-14f) duplicate = true;
        }
        if (duplicate) break;
        // Vertices and weights must match v, so the whole simplex is saved before the new vertex
        // alters it.
        const Simplex previous = s;
        s.v[s.count++] = {pa, pb, w};
        glm::vec3 closest;
        if (s.count == 2) {
            closest = SolveSegment(s);
        } else if (s.count == 3) {
            // The solver reads its inputs by reference and writes to s, so it must be given the
            // vertices of a copy.
            const Simplex copy = s;
            closest = SolveTriangle(copy.v[0], copy.v[1], copy.v[2], s);
        } else {
            // The origin inside the tetrahedron means that some point of A equals some point of B.
            if (!SolveTetrahedron(s, closest)) {
                result.distance = 0.0f;
                return result;
            }
        }
        // Float noise can make the new estimate no better; then the previous one stands.
        if (glm::dot(closest, closest) >= vv) {
            // Restores the vertices and weights that belong to v, which is not updated when the
            // step is rejected.
            s = previous;
            break;
        }
        v = closest;
    }
    glm::vec3 onA(0.0f);
    glm::vec3 onB(0.0f);
    for (int i = 0; i < s.count; ++i) {
        // The same weights that express v through the differences express its end points on A and
        // on B, so onA - onB equals v up to rounding.
        onA += s.v[i].a * s.bary[i];
        onB += s.v[i].b * s.bary[i];
    }
    result.distance = glm::length(v);
    result.onA = onA;
    result.onB = onB;
    // Snapping tiny gaps to zero sends nearly touching cores down the callers' overlap path,
    // rather than having a normal derived from a vector that is mostly noise.
    if (result.distance <= 1e-7f) result.distance = 0.0f;
    return result;
}

// --- Box-box separating axes ------------------------------------------------------------

float ProjectedRadius(const WorldShape& s, const glm::vec3& axis) {
    // Half the length of the box's shadow on the axis, in world units only if the axis has unit
    // length. Unrotated half extents (1, 2, 3) on the axis (0.707, 0.707, 0) give 0.707 + 1.414 =
    // 2.12.
    return s.half.x * std::fabs(glm::dot(s.axes[0], axis)) +
           s.half.y * std::fabs(glm::dot(s.axes[1], axis)) +
           s.half.z * std::fabs(glm::dot(s.axes[2], axis));
}

// The 15 candidate separating axes of two boxes, in the rotation-matrix form: with R the
// rotation from b's frame to a's (R[i][j] = a.axes[i] · b.axes[j]), every axis is a short sum
// of R's entries, so the whole test costs 9 dot products and a few multiplies per axis. For
// each axis f(d0, dm, r) is called with the projections of the relative centre (b minus a)
// at time 0 and of its motion, and the sum of both boxes' projected radii; f returns false to
// stop. The cross axes are not normalised (all three numbers scale alike); a small epsilon in
// |R| keeps near-parallel edges from producing a spurious separation.
template <class F>
bool ForEachBoxAxis(const WorldShape& a, const WorldShape& b, const glm::vec3& centre,
                    const glm::vec3& motion, F&& f) {
    constexpr float kEpsilon = 1e-6f;
    float r[3][3];
    float ar[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            ar[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    }
    // Distance and motion are expressed in a's frame once, so the axis tests below need no further
    // vector work.
    const glm::vec3 t(glm::dot(centre, a.axes[0]), glm::dot(centre, a.axes[1]),
                      glm::dot(centre, a.axes[2]));
    const glm::vec3 m(glm::dot(motion, a.axes[0]), glm::dot(motion, a.axes[1]),
                      glm::dot(motion, a.axes[2]));
    const glm::vec3& ea = a.half;
    const glm::vec3& eb = b.half;
    // Face axes of a: its own extent counts in full, while b's extents are projected through row i
    // of |R|.
    for (int i = 0; i < 3; ++i) {
        if (!f(t[i], m[i], ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2])) {
            return false;
        }
    }
    // Face axes of b: column j of R turns the values from a's frame into a projection on that
    // axis.
    for (int j = 0; j < 3; ++j) {
        const float d0 = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        const float dm = m[0] * r[0][j] + m[1] * r[1][j] + m[2] * r[2][j];
        if (!f(d0, dm, ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // The cyclic indices name the two axes other than i. With b_j written in a's frame, the
        // product t · (a_i × b_j) reduces to the two terms below, and the extents along a_i and
        // b_j vanish because the cross axis is perpendicular to both.
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // Axis a_i × b_j.
            const float d0 = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float dm = m[i2] * r[i1][j] - m[i1] * r[i2][j];
            const float radius =
                ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j] + eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            if (!f(d0, dm, radius)) return false;
        }
    }
    return true;
}

bool Unrotated(const WorldShape& s) {
    // An exact comparison: the slightest rotation sends the pair through the general axis test,
    // which handles it as well.
    return s.axes == glm::mat3(1.0f);
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    const glm::vec3 t = b.center - a.center;
    if (Unrotated(a) && Unrotated(b)) {
        // Two unrotated boxes: the three world axes decide, exactly.
        const glm::vec3 reach = a.half + b.half;
        // The comparison is inclusive, so boxes that just touch count as overlapping.
        return std::fabs(t.x) <= reach.x && std::fabs(t.y) <= reach.y && std::fabs(t.z) <= reach.z;
    }
    return ForEachBoxAxis(a, b, t, glm::vec3(0.0f),
                          [](float d0, float, float r) { return std::fabs(d0) <= r; });
}

// Boxes moving linearly: on each axis the set of times of overlap is an interval; the boxes
// touch during the move exactly when those intervals share a time (SAT holds at every time).
bool BoxesSweptOverlap(const WorldShape& a, const glm::vec3& motion, const WorldShape& b) {
    // Relative centre of b seen from a at time 0; a moves by `motion`, so b moves by -motion.
    const glm::vec3 start = b.center - (a.center - motion);
    // The window of times at which all axes tested so far overlap, from the start of the move (0)
    // to its end (1). a.center is the position after the move.
    float t0 = 0.0f;
    float t1 = 1.0f;
    // Narrows the shared window by one axis. With d0 = 5, dm = -4 and r = 2 the raw times are 1.75
    // and 0.75; swapped and cut to the move they leave 0.75 to 1. An empty window returns false
    // and stops the remaining axes.
    auto interval = [&](float d0, float dm, float r) {
        // Without motion along the axis the boxes overlap on it at every time or at none, and
        // dividing by dm would be meaningless.
        if (std::fabs(dm) < 1e-9f) return std::fabs(d0) <= r;
        float enter = (-r - d0) / dm;
        float leave = (r - d0) / dm;
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        return t0 <= t1;
    };
    if (Unrotated(a) && Unrotated(b)) {
        const glm::vec3 reach = a.half + b.half;
        return interval(start.x, -motion.x, reach.x) && interval(start.y, -motion.y, reach.y) &&
               interval(start.z, -motion.z, reach.z);
    }
    // The motion is negated because everything is measured as b relative to a.
    return ForEachBoxAxis(a, b, start, -motion, interval);
}

// --- Contact manifolds ------------------------------------------------------------------
// Each routine fills `m` with points between the cores (radii ignored); Collide then moves
// them out by the radii.

void AddPoint(Manifold& m, const glm::vec3& position, float separation) {
    // Points past the fourth are dropped, and the count is not reset here, so callers must clear
    // it before the first point.
    if (m.count < 4) m.points[m.count++] = {position, separation};
}

// Contact of a point core `p` against `other`'s core, normal from the point to `other`.
bool CollidePointCore(const glm::vec3& p, const WorldShape& other, Core otherKind, float margin,
                      Manifold& m) {
    glm::vec3 q;
    if (otherKind == Core::Point) {
        q = other.center;
    } else if (otherKind == Core::Segment) {
        q = ClosestOnSegment(SegmentOf(other), p);
    } else {
        const glm::vec3 local = ToLocal(other, p);
        const glm::vec3 clamped = glm::clamp(local, -other.half, other.half);
        // The clamp changes nothing only for a point inside the box or on its surface. There is no
        // outside gap to take a normal from in that case.
        if (clamped == local) {
            // Inside the box: leave through the nearest face.
            int axis = 0;
            float depth = FLT_MAX;
            for (int i = 0; i < 3; ++i) {
                // Remaining distance to the nearer of the two faces on this axis; the smallest one
                // is the shortest way out.
                const float d = other.half[i] - std::fabs(local[i]);
                if (d < depth) {
                    depth = d;
                    axis = i;
                }
            }
            const glm::vec3 outward = other.axes[axis] * (local[axis] >= 0.0f ? 1.0f : -1.0f);
            if (-depth > margin) return false;
            // The normal runs from the point into the box, against the way out.
            m.normal = -outward;
            m.count = 0;
            // The position is halfway between the point and the face. For half extents of 1 and a
            // local point (0.8, 0, 0), the depth is 0.2, the contact lies at 0.9 and the
            // separation is -0.2.
            AddPoint(m, p + outward * (depth * 0.5f), -depth);
            return true;
        }
        q = ToWorld(other, clamped);
    }
    const glm::vec3 d = q - p;
    const float dist = glm::length(d);
    if (dist > margin) return false;
    // Below this length the direction is mostly rounding noise, and at zero the division would
    // fail.
    if (dist > 1e-6f) {
        m.normal = d / dist;
    } else {
        // Centres coincide: any direction is as good; pick one that is stable.
        m.normal = glm::vec3(0.0f, -1.0f, 0.0f);
    }
    m.count = 0;
    AddPoint(m, (p + q) * 0.5f, dist);
    return true;
}

bool CollideSegments(const WorldShape& a, const WorldShape& b, float margin, Manifold& m) {
    const Segment sa = SegmentOf(a);
    const Segment sb = SegmentOf(b);
    glm::vec3 pa;
    glm::vec3 pb;
    ClosestSegmentSegment(sa, sb, pa, pb);
    const glm::vec3 d = pb - pa;
    const float dist = glm::length(d);
    if (dist > margin) return false;
    if (dist > 1e-6f) {
        m.normal = d / dist;
    } else {
        // The segments cross, so the gap gives no direction. The cross product is perpendicular to
        // both and is the natural way to part them; if they are parallel it vanishes and the up
        // axis is used.
        glm::vec3 n = glm::cross(sa.p1 - sa.p0, sb.p1 - sb.p0);
        if (glm::dot(n, n) < 1e-12f) n = glm::vec3(0.0f, 1.0f, 0.0f);
        n = glm::normalize(n);
        // Keeps the convention that the normal points from a to b.
        if (glm::dot(n, b.center - a.center) < 0.0f) n = -n;
        m.normal = n;
    }
    m.count = 0;
    // Nearly parallel segments side by side: two points at the ends of their shared span, so
    // a capsule lying on another does not rock about a single point.
    const glm::vec3 da = sa.p1 - sa.p0;
    const glm::vec3 db = sb.p1 - sb.p0;
    const float la = glm::length(da);
    const float lb = glm::length(db);
    // Both lengths are divisors below, and the two-point case projects on a normal that is only
    // taken from the gap when the segments do not touch.
    if (la > 1e-6f && lb > 1e-6f && dist > 1e-6f) {
        const glm::vec3 ua = da / la;
        // The limit corresponds to an angle of about 5.7 degrees. The absolute value lets segments
        // pointing opposite ways qualify too.
        if (std::fabs(glm::dot(ua, db / lb)) > 0.995f) {
            // Measures b's ends along a, starting from a's first end, to intersect the two spans.
            // With la = 2 and b covering 1.5 to 3.5, the shared part is 1.5 to 2.
            const float b0 = glm::dot(sb.p0 - sa.p0, ua);
            const float b1 = glm::dot(sb.p1 - sa.p0, ua);
            const float lo = std::max(0.0f, std::min(b0, b1));
            const float hi = std::min(la, std::max(b0, b1));
            if (hi - lo > 1e-4f) {
                for (const float t : {lo, hi}) {
                    const glm::vec3 onA = sa.p0 + ua * t;
                    const glm::vec3 onB = ClosestOnSegment(sb, onA);
                    // Measured along the shared normal rather than as the direct distance, so both
                    // points fit the single normal of the manifold.
                    const float sep = glm::dot(onB - onA, m.normal);
                    if (sep <= margin) AddPoint(m, (onA + onB) * 0.5f, sep);
                }
                // If neither end is within the margin, the single closest pair below still
                // supplies a contact.
                if (m.count > 0) return true;
            }
        }
    }
    AddPoint(m, (pa + pb) * 0.5f, dist);
    return true;
}

// Segment core `a` against box core `b`, normal from the segment to the box.
bool CollideSegmentBox(const WorldShape& a, const WorldShape& b, float margin, Manifold& m) {
    const Segment seg = SegmentOf(a);
    const glm::vec3 segDir = seg.p1 - seg.p0;
    const float segLen = glm::length(segDir);
    // A segment of almost no length has no direction; any unit vector does, since the separation
    // formula below scales it by the length.
    const glm::vec3 unitDir = segLen > 1e-6f ? segDir / segLen : glm::vec3(1.0f, 0.0f, 0.0f);
    m.count = 0;
    const ClosestPoints cp = Gjk(SupportA{&a, glm::vec3(0.0f)}, b, a.center - b.center);
    // A positive distance means the cores are apart and the solver's points are valid. Zero means
    // they meet, and the axis search further down takes over.
    if (cp.distance > 0.0f) {
        if (cp.distance > margin) return false;
        m.normal = (cp.onB - cp.onA) / cp.distance;
        // Face of the box that the normal enters through; if the segment lies along that face,
        // clip it to the face and return both ends.
        int axis = 0;
        float bestDot = -1.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = std::fabs(glm::dot(m.normal, b.axes[i]));
            if (d > bestDot) {
                bestDot = d;
                axis = i;
            }
        }
        // The normal runs into the box, so the face it meets points the opposite way.
        const glm::vec3 outward =
            b.axes[axis] * (glm::dot(m.normal, b.axes[axis]) > 0.0f ? -1.0f : 1.0f);
        // Two points are only sensible if the normal is within about 2.6 degrees of the face
        // normal and the segment within about 11.5 degrees of the face plane. A contact at an
        // edge, a corner or a segment end keeps one point.
        if (bestDot > 0.999f && std::fabs(glm::dot(unitDir, outward)) < 0.2f) {
            const glm::vec3 l0 = ToLocal(b, seg.p0);
            const glm::vec3 l1 = ToLocal(b, seg.p1);
            // Fractions of the segment that lie over the face, narrowed by the box's two side
            // axes.
            float t0 = 0.0f;
            float t1 = 1.0f;
            for (int i = 0; i < 3 && t0 <= t1; ++i) {
                if (i == axis) continue;
                const float d = l1[i] - l0[i];
                if (std::fabs(d) < 1e-9f) {
                    // The segment runs parallel to this pair of sides and outside them. A negative
                    // t1 ends the loop and fails the check that follows.
                    if (std::fabs(l0[i]) > b.half[i]) t1 = -1.0f;
                    continue;
                }
                float enter = (-b.half[i] - l0[i]) / d;
                float leave = (b.half[i] - l0[i]) / d;
                if (enter > leave) std::swap(enter, leave);
                t0 = std::max(t0, enter);
                t1 = std::min(t1, leave);
            }
            if (t0 <= t1) {
                // Height of the face along its outward normal, so a point's height minus this is
                // its signed gap to the face.
                const float facePlane = glm::dot(b.center, outward) + b.half[axis];
                const float ts[2] = {t0, t1};
                // When the clipped part has almost shrunk to a point, the second contact would
                // duplicate the first.
                for (int k = 0; k < (t1 - t0 > 1e-4f ? 2 : 1); ++k) {
                    const glm::vec3 p = seg.p0 + segDir * ts[k];
                    const float sep = glm::dot(p, outward) - facePlane;
                    if (sep <= margin) AddPoint(m, p - outward * (sep * 0.5f), sep);
                }
                if (m.count > 0) {
                    // Replaced by the exact face normal only once points were found, because the
                    // separations above were measured along it. The fallback keeps the solver's
                    // normal.
                    m.normal = -outward;
                    return true;
                }
            }
        }
        AddPoint(m, (cp.onA + cp.onB) * 0.5f, cp.distance);
        return true;
    }
    // The segment passes through the box core: least-penetration axis among the box faces and
    // the segment crossed with each box axis.
    const glm::vec3 t = b.center - a.center;
    float bestSep = -FLT_MAX;
    glm::vec3 bestAxis(0.0f, 1.0f, 0.0f);
    // Separation along one axis: centre distance minus the projections of the box and of half the
    // segment. Negative values are penetration, so the largest value marks the shallowest way out.
    auto consider = [&](glm::vec3 axis) {
        const float len2 = glm::dot(axis, axis);
        // The cross product vanishes when the segment is parallel to a box axis; normalising it
        // would yield noise.
        if (len2 < 1e-6f) return;
        axis *= 1.0f / std::sqrt(len2);
        const float d = glm::dot(t, axis);
        const float sep = std::fabs(d) - ProjectedRadius(b, axis) -
                          0.5f * segLen * std::fabs(glm::dot(unitDir, axis));
        if (sep > bestSep) {
            bestSep = sep;
            // Stored so that it points from the segment to the box, as the normal must.
            bestAxis = d >= 0.0f ? axis : -axis;
        }
    };
    for (int i = 0; i < 3; ++i) consider(b.axes[i]);
    for (int i = 0; i < 3; ++i) consider(glm::cross(unitDir, b.axes[i]));
    if (bestSep > margin) return false;
    m.normal = bestAxis;
    // The side of the box that faces the segment, along the normal.
    const float boxNear = glm::dot(b.center, bestAxis) - ProjectedRadius(b, bestAxis);
    for (const glm::vec3& e : {seg.p0, seg.p1}) {
        // Each end gets its own depth, so a tilted segment reports how far either end has sunk in.
        const float sep = boxNear - glm::dot(e, bestAxis);
        if (sep <= margin) AddPoint(m, e + bestAxis * (sep * 0.5f), sep);
    }
    // The end closest to the box has a separation of bestSep up to rounding, so this covers the
    // case where rounding pushed both ends past the margin.
    if (m.count == 0) AddPoint(m, a.center + bestAxis * (bestSep * 0.5f), bestSep);
    return true;
}

// Keeps the four points of `in` that span the largest area, the deepest among them.
void ReducePoints(const glm::vec3& normal, const ContactPoint* in, int count, Manifold& m) {
    // Needs at least two points, since the second choice is taken for granted; the caller here
    // passes more than four. The normal of `m` is left for the caller to set.
    int chosen[4];
    int deepest = 0;
    for (int i = 1; i < count; ++i) {
        if (in[i].separation < in[deepest].separation) deepest = i;
    }
    chosen[0] = deepest;
    int far = -1;
    float farDist = -1.0f;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 d = in[i].position - in[deepest].position;
        const float dd = glm::dot(d, d);
        // The point farthest from the deepest one sets the first edge and so the longest lever arm
        // against tilting.
        if (i != deepest && dd > farDist) {
            farDist = dd;
            far = i;
        }
    }
    chosen[1] = far;
    const glm::vec3 p0 = in[chosen[0]].position;
    const glm::vec3 edge = in[chosen[1]].position - p0;
    int third = -1;
    float thirdArea = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Twice the signed area of the triangle over the first edge; the sign tells on which side
        // of that edge the point lies.
        const float area = glm::dot(glm::cross(edge, in[i].position - p0), normal);
        if (std::fabs(area) > std::fabs(thirdArea)) {
            thirdArea = area;
            third = i;
        }
    }
    int kept = 2;
    // If all points lie on one line no triangle has any area, and two points are kept.
    if (third >= 0) chosen[kept++] = third;
    int fourth = -1;
    float fourthArea = 0.0f;
    for (int i = 0; third >= 0 && i < count; ++i) {
        const float area = glm::dot(glm::cross(edge, in[i].position - p0), normal);
        // Opposite side of the first edge from the third point.
        if (area * thirdArea < 0.0f && std::fabs(area) > std::fabs(fourthArea)) {
            fourthArea = area;
            fourth = i;
        }
    }
    if (fourth >= 0) chosen[kept++] = fourth;
    m.count = 0;
    for (int k = 0; k < kept; ++k) AddPoint(m, in[chosen[k]].position, in[chosen[k]].separation);
}

bool CollideBoxes(const WorldShape& a, const WorldShape& b, float margin, Manifold& m) {
    const glm::vec3 t = b.center - a.center;
    float faceASep = -FLT_MAX;
    float faceBSep = -FLT_MAX;
    float edgeSep = -FLT_MAX;
    int faceA = 0;
    int faceB = 0;
    int edgeA = 0;
    int edgeB = 0;
    glm::vec3 faceAN(0.0f);
    glm::vec3 faceBN(0.0f);
    glm::vec3 edgeN(0.0f);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3& axis = a.axes[i];
        const float d = glm::dot(t, axis);
        const float sep = std::fabs(d) - a.half[i] - ProjectedRadius(b, axis);
        // A single axis with a gap beyond the margin proves the boxes are too far apart, so the
        // rest can be skipped.
        if (sep > margin) return false;
        // The largest separation is the shallowest penetration. Its axis is stored pointing from a
        // to b.
        if (sep > faceASep) {
            faceASep = sep;
            faceA = i;
            faceAN = d >= 0.0f ? axis : -axis;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const glm::vec3& axis = b.axes[i];
        const float d = glm::dot(t, axis);
        const float sep = std::fabs(d) - b.half[i] - ProjectedRadius(a, axis);
        if (sep > margin) return false;
        if (sep > faceBSep) {
            faceBSep = sep;
            faceB = i;
            faceBN = d >= 0.0f ? axis : -axis;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            glm::vec3 axis = glm::cross(a.axes[i], b.axes[j]);
            const float len2 = glm::dot(axis, axis);
            // Nearly parallel edges give no usable cross axis; the face axes already cover that
            // direction.
            if (len2 < 1e-6f) continue;
            axis *= 1.0f / std::sqrt(len2);
            const float d = glm::dot(t, axis);
            const float sep = std::fabs(d) - ProjectedRadius(a, axis) - ProjectedRadius(b, axis);
            if (sep > margin) return false;
            if (sep > edgeSep) {
                edgeSep = sep;
                edgeA = i;
                edgeB = j;
                edgeN = d >= 0.0f ? axis : -axis;
            }
        }
    }
    // Prefer face contacts (they give stable multi-point manifolds) unless an edge axis is
    // clearly better; prefer A's face over B's on near ties so the choice does not flicker.
    constexpr float kEdgeTolerance = 0.01f;
    constexpr float kFaceTolerance = 0.005f;
    const float faceSep = std::max(faceASep, faceBSep);
    // Penetrations are negative, so with a best face of -0.05 an edge axis must lie above -0.04 to
    // win. If every edge pair was skipped, edgeSep is still -FLT_MAX and faces are used.
    if (edgeSep > faceSep + kEdgeTolerance) {
        // Edge against edge: one point between the two closest edges.
        glm::vec3 pa = a.center;
        // Starts at the centre and steps to the side facing b on the two axes other than the
        // edge's own, which lands on the middle of a's edge nearest b. The same is done for b with
        // the signs reversed.
        for (int k = 0; k < 3; ++k) {
            if (k != edgeA) {
                pa += a.axes[k] * (glm::dot(a.axes[k], edgeN) >= 0.0f ? a.half[k] : -a.half[k]);
            }
        }
        glm::vec3 pb = b.center;
        for (int k = 0; k < 3; ++k) {
            if (k != edgeB) {
                pb += b.axes[k] * (glm::dot(b.axes[k], edgeN) <= 0.0f ? b.half[k] : -b.half[k]);
            }
        }
        // The full edges are compared, because the closest points need not be at their middles.
        const Segment ea{pa - a.axes[edgeA] * a.half[edgeA], pa + a.axes[edgeA] * a.half[edgeA]};
        const Segment eb{pb - b.axes[edgeB] * b.half[edgeB], pb + b.axes[edgeB] * b.half[edgeB]};
        glm::vec3 ca;
        glm::vec3 cb;
        ClosestSegmentSegment(ea, eb, ca, cb);
        m.normal = edgeN;
        m.count = 0;
        AddPoint(m, (ca + cb) * 0.5f, edgeSep);
        return true;
    }
    // B's face has to be better by more than 0.005 to become the reference.
    const bool referenceIsA = faceASep + kFaceTolerance >= faceBSep;
    const WorldShape& ref = referenceIsA ? a : b;
    const WorldShape& inc = referenceIsA ? b : a;
    const int refAxis = referenceIsA ? faceA : faceB;
    const glm::vec3 refN = referenceIsA ? faceAN : -faceBN;  // outward from ref, towards inc

    // Incident face: the face of `inc` most opposed to the reference normal.
    int incAxis = 0;
    float bestDot = -1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = std::fabs(glm::dot(inc.axes[i], refN));
        if (d > bestDot) {
            bestDot = d;
            incAxis = i;
        }
    }
    // Picks the side of the incident box that looks back at the reference face.
    const float sign = glm::dot(inc.axes[incAxis], refN) > 0.0f ? -1.0f : 1.0f;
    const glm::vec3 faceCenter = inc.center + inc.axes[incAxis] * (sign * inc.half[incAxis]);
    // Half-edge vectors of the incident face. The corners built from them go round the face in
    // order, as the clipping requires neighbouring entries to be edges.
    const glm::vec3 u = inc.axes[(incAxis + 1) % 3] * inc.half[(incAxis + 1) % 3];
    const glm::vec3 v = inc.axes[(incAxis + 2) % 3] * inc.half[(incAxis + 2) % 3];
    // Each cut of a convex polygon adds at most one vertex, so four corners and four cuts fit into
    // eight slots.
    glm::vec3 polygon[8] = {faceCenter + u + v, faceCenter - u + v, faceCenter - u - v,
                            faceCenter + u - v};
    int count = 4;

    // Clip against the four side planes of the reference face (Sutherland-Hodgman).
    glm::vec3 clipped[8];
    for (int k = 1; k <= 2; ++k) {
        const int side = (refAxis + k) % 3;
        const glm::vec3& axis = ref.axes[side];
        const float centre = glm::dot(ref.center, axis);
        for (const float s : {1.0f, -1.0f}) {
            // A point is kept when s * dot(p, axis) <= limit. For a centre at 5, half extent 2 and
            // s = -1, the limit is -3, which keeps coordinates from 3 upwards.
            const float limit = s * centre + ref.half[side];
            int out = 0;
            for (int i = 0; i < count; ++i) {
                const glm::vec3& p = polygon[i];
                const glm::vec3& q = polygon[(i + 1) % count];
                const float dp = s * glm::dot(p, axis) - limit;
                const float dq = s * glm::dot(q, axis) - limit;
                if (dp <= 0.0f) clipped[out++] = p;
                // Strict signs on both sides: a vertex exactly on the plane is already kept above
                // and must not be added again as a crossing.
                if ((dp < 0.0f && dq > 0.0f) || (dp > 0.0f && dq < 0.0f)) {
                    // The signed distances give the crossing directly: dp = -1 and dq = 3 lie a
                    // quarter of the way from p to q.
                    clipped[out++] = p + (q - p) * (dp / (dp - dq));
                }
            }
            count = out;
            for (int i = 0; i < count; ++i) polygon[i] = clipped[i];
            if (count == 0) break;
        }
        if (count == 0) break;
    }

    // Height of the reference face along its outward normal. Clipped points above it by more than
    // the margin are discarded; those below it are penetrating.
    const float refPlane = glm::dot(ref.center, refN) + ref.half[refAxis];
    ContactPoint found[8];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const float sep = glm::dot(polygon[i], refN) - refPlane;
        // Stored halfway between the incident point and the reference face, so the position does
        // not favour either box.
        if (sep <= margin) found[kept++] = {polygon[i] - refN * (sep * 0.5f), sep};
    }
    if (kept == 0) {
        // Numerical corner case (the clip removed everything): fall back to the deepest
        // incident vertex so a penetrating pair is never left without a contact.
        if (faceSep > margin) return false;
        found[kept++] = {faceCenter - refN * (faceSep * 0.5f), faceSep};
    }
    // The reference normal points away from the reference box, so it is turned round when b is the
    // reference to keep the a-to-b direction.
    const glm::vec3 normal = referenceIsA ? refN : -refN;
    if (kept > 4) {
        ReducePoints(normal, found, kept, m);
    } else {
        m.count = 0;
        for (int i = 0; i < kept; ++i) AddPoint(m, found[i].position, found[i].separation);
    }
    m.normal = normal;
    return true;
}

// Positions lie midway between the cores and separations are the same from either side, so
// exchanging the two shapes affects only the normal.
void FlipManifold(Manifold& m) {
    m.normal = -m.normal;
}

// The margin here is the allowed distance between cores, already widened by the radii. Point cores
// are taken first, which leaves only segments and boxes for the tests below.
bool CollideCores(const WorldShape& a, Core ka, const WorldShape& b, Core kb, float margin,
                  Manifold& m) {
    if (ka == Core::Point) return CollidePointCore(a.center, b, kb, margin, m);
    if (kb == Core::Point) {
        // The flip must wait for success, since a failed test may not have written a normal.
        if (!CollidePointCore(b.center, a, ka, margin, m)) return false;
        FlipManifold(m);
        return true;
    }
    if (ka == Core::Segment && kb == Core::Segment) return CollideSegments(a, b, margin, m);
    if (ka == Core::Segment) return CollideSegmentBox(a, b, margin, m);
    if (kb == Core::Segment) {
        if (!CollideSegmentBox(b, a, margin, m)) return false;
        FlipManifold(m);
        return true;
    }
    return CollideBoxes(a, b, margin, m);
}

// --- Ray casts ---------------------------------------------------------------------------

bool RaySphere(const glm::vec3& centre, float radius, const glm::vec3& o, const glm::vec3& d,
               float maxDistance, RayHit& hit) {
    const glm::vec3 m = o - centre;
    // With a unit direction the hit distance solves t² + 2bt + c = 0; any other length of d breaks
    // the formula. From (-3,0,0) along +x at a unit sphere around the origin, c = 8, b = -3, disc
    // = 1 and t = 2.
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f) {
        // The ray starts inside or on the surface: the hit is at distance zero, with a normal
        // facing back along the ray.
        hit = {0.0f, o, -d};
        return true;
    }
    const float b = glm::dot(m, d);
    // The origin is outside and the centre lies behind it, so the ray only moves away.
    if (b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    // The smaller root is the point of entry.
    const float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    const glm::vec3 p = o + d * t;
    hit = {t, p, glm::normalize(p - centre)};
    return true;
}

bool RayBox(const WorldShape& box, const glm::vec3& o, const glm::vec3& d, float maxDistance,
            RayHit& hit) {
    const glm::vec3 lo = ToLocal(box, o);
    const glm::vec3 ld(glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]),
                       glm::dot(d, box.axes[2]));
    const glm::vec3 half = box.half + glm::vec3(box.radius);  // rounded boxes: their bounding box
    // The stretch of the ray inside all slabs tested so far. It starts as the full allowed range
    // and is cut down axis by axis.
    float tEnter = 0.0f;
    float tLeave = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ld[i]) < 1e-12f) {
            // Parallel to this pair of faces: the ray is either between them for its whole length
            // or misses the box.
            if (std::fabs(lo[i]) > half[i]) return false;
            continue;
        }
        const float inv = 1.0f / ld[i];
        float t0 = (-half[i] - lo[i]) * inv;
        float t1 = (half[i] - lo[i]) * inv;
        // Sign of the normal at the entry face: a ray going up the axis enters through the lower
        // face, and the swap below marks the opposite case.
        float s = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // A slab entered at or before the origin does not count, so enterAxis stays -1 when the
        // ray starts inside the box.
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = s;
        }
        tLeave = std::min(tLeave, t1);
        if (tEnter > tLeave) return false;
    }
    if (enterAxis < 0) {
        hit = {0.0f, o, -d};
        return true;
    }
    hit = {tEnter, o + d * tEnter, box.axes[enterAxis] * enterSign};
    return true;
}

bool RayCapsule(const WorldShape& capsule, const glm::vec3& o, const glm::vec3& d,
                float maxDistance, RayHit& hit) {
    const Segment s = SegmentOf(capsule);
    const float r = capsule.radius;
    // Starting inside is settled first, so the surface tests below only look for an entry from
    // outside.
    if (glm::length(ClosestOnSegment(s, o) - o) <= r) {
        hit = {0.0f, o, -d};
        return true;
    }
    // Infinite cylinder around the segment, then the end spheres.
    const glm::vec3 axis = s.p1 - s.p0;
    const float axisLen2 = glm::dot(axis, axis);
    bool found = false;
    RayHit best;
    // Serves as the current limit: it starts at the allowed range and shrinks with each closer
    // hit.
    best.distance = maxDistance;
    const glm::vec3 m = o - s.p0;
    const float md = glm::dot(m, axis);
    const float nd = glm::dot(d, axis);
    // The cylinder equation is multiplied by the squared axis length, which avoids normalising the
    // axis. It assumes a unit direction, and a becomes zero when the ray runs parallel to the
    // axis; only the end spheres can then be hit.
    const float a = axisLen2 - nd * nd;
    const float k = glm::dot(m, m) - r * r;
    const float c = axisLen2 * k - md * md;
    const float b = axisLen2 * glm::dot(m, d) - nd * md;
    if (std::fabs(a) > 1e-12f) {
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float t = (-b - std::sqrt(disc)) / a;
            // Position along the axis, scaled by its squared length, so 0 and axisLen2 are the two
            // ends. Hits beyond them belong to the spheres.
            const float along = md + t * nd;
            if (t >= 0.0f && t <= best.distance && along >= 0.0f && along <= axisLen2) {
                const glm::vec3 p = o + d * t;
                const glm::vec3 onAxis = s.p0 + axis * (along / axisLen2);
                best = {t, p, glm::normalize(p - onAxis)};
                found = true;
            }
        }
    }
    for (const glm::vec3& end : {s.p0, s.p1}) {
        RayHit h;
        // Passing the best distance as the limit rejects farther spheres, so the nearest of the
        // cylinder and the two ends remains.
        if (RaySphere(end, r, o, d, best.distance, h) && (!found || h.distance < best.distance)) {
            best = h;
            found = true;
        }
    }
    if (found) hit = best;
    return found;
}

}  // namespace

// Distances and points refer to the cores, and callers have to account for the radii. For pairs
// that reach the iterative solver, the points are not computed if the cores overlap.
ClosestPoints CoreClosestPoints(const WorldShape& a, const WorldShape& b) {
    const Core ka = KindOf(a);
    const Core kb = KindOf(b);
    ClosestPoints r;
    // A point on either side is solved with a direct formula. The roles are exchanged when b is
    // the point, and the results are put back in a, b order.
    if (ka == Core::Point || kb == Core::Point) {
        const bool aIsPoint = ka == Core::Point;
        const WorldShape& point = aIsPoint ? a : b;
        const WorldShape& other = aIsPoint ? b : a;
        const Core ko = aIsPoint ? kb : ka;
        glm::vec3 q;
        if (ko == Core::Point) {
            q = other.center;
        } else if (ko == Core::Segment) {
            q = ClosestOnSegment(SegmentOf(other), point.center);
        } else {
            q = ClosestOnBox(other, point.center);
        }
        r.distance = glm::length(q - point.center);
        r.onA = aIsPoint ? point.center : q;
        r.onB = aIsPoint ? q : point.center;
        return r;
    }
    if (ka == Core::Segment && kb == Core::Segment) {
        ClosestSegmentSegment(SegmentOf(a), SegmentOf(b), r.onA, r.onB);
        r.distance = glm::length(r.onB - r.onA);
        return r;
    }
    return Gjk(SupportA{&a, glm::vec3(0.0f)}, b, a.center - b.center);
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    const Core ka = KindOf(a);
    const Core kb = KindOf(b);
    // Separating axes give a direct yes or no for plain boxes, without iterating towards a
    // distance.
    if (ka == Core::Box && kb == Core::Box && a.radius <= 0.0f && b.radius <= 0.0f) {
        return BoxesOverlap(a, b);
    }
    // Two rounded shapes meet when their cores are no farther apart than both radii together;
    // exact touching counts.
    return CoreClosestPoints(a, b).distance <= a.radius + b.radius;
}

// `a` is given at the end of its move: the positions tested run from a.center - motion to
// a.center.
bool SweptOverlap(const WorldShape& a, const glm::vec3& motion, const WorldShape& b) {
    // Practically no movement, so the resting test is enough.
    if (glm::dot(motion, motion) <= 1e-14f) return Overlap(a, b);
    // Shapes without radius always have box cores, which is what the swept axis test expects.
    if (a.radius <= 0.0f && b.radius <= 0.0f) return BoxesSweptOverlap(a, motion, b);
    const float reach = a.radius + b.radius;
    if (KindOf(a) == Core::Point && KindOf(b) == Core::Point) {
        // A moving sphere's centre traces a segment, so the test becomes the distance from the
        // other centre to that path.
        const Segment path{a.center - motion, a.center};
        return glm::length(ClosestOnSegment(path, b.center) - b.center) <= reach;
    }
    // The swept core is the core plus the segment [-motion, 0].
    const ClosestPoints cp = Gjk(SupportA{&a, -motion}, b, a.center - motion * 0.5f - b.center);
    return cp.distance <= reach;
}

// A contact is reported while the gap between surfaces is at most `margin`, so a positive margin
// also yields points for shapes that do not touch yet, with positive separations.
bool Collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& out) {
    out.count = 0;
    const float reach = a.radius + b.radius;
    // The cores of touching shapes are still `reach` apart, so the margin has to grow by that
    // much.
    if (!CollideCores(a, KindOf(a), b, KindOf(b), margin + reach, out)) {
        out.count = 0;
        return false;
    }
    // Move the points from between the cores to between the surfaces.
    const glm::vec3 shift = out.normal * (0.5f * (a.radius - b.radius));
    int kept = 0;
    for (int i = 0; i < out.count; ++i) {
        ContactPoint p = out.points[i];
        p.separation -= reach;
        // With radii 0.5 and 0.3 and cores 1 apart, the surfaces lie at 0.5 and 0.7 along the
        // normal. Their middle is 0.6, so the core midpoint 0.5 moves by 0.1, and the separation
        // drops to 0.2.
        p.position += shift;
        // Compacts the array in place; kept cannot overtake i, so no unread point is overwritten.
        if (p.separation <= margin) out.points[kept++] = p;
    }
    out.count = kept;
    return kept > 0;
}

// `dir` must have unit length, as the sphere and capsule formulas rely on it and the distance is
// measured in multiples of it. `hit` is written only when the result is true.
bool RayCast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& dir,
             float maxDistance, RayHit& hit) {
    switch (KindOf(shape)) {
        case Core::Point:
            return RaySphere(shape.center, shape.radius, origin, dir, maxDistance, hit);
        case Core::Segment:
            return RayCapsule(shape, origin, dir, maxDistance, hit);
        case Core::Box:
            return RayBox(shape, origin, dir, maxDistance, hit);
    }
    return false;
}

}  // namespace engine::physics
