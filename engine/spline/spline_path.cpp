#include "engine/spline/spline_path.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Samples per segment in the arc-length table. Between samples, percent → position follows
// a cubic Hermite fit of the parameter against arc length; at 16 samples equal percent steps
// stay equal to a fraction of a percent even at the sharp turns of short segments, and
// rebuilding a two-point path every frame costs about 65 evaluations.
constexpr int kSamples = 16;
constexpr float kMergeDistance = 1e-6f;

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float ta, float tb, float t) {
    const float span = tb - ta;
    return ((tb - t) * a + (t - ta) * b) / span;
}

}  // namespace

void SplinePath::Awake() {
    const std::size_t n = std::max(points.size(), localPoints.size());
    if (n < 2) return;
    gathered_.reserve(n);
    raw_.reserve(n);
    points_.reserve(n);
    knots_.reserve(n + 2);
    lengths_.reserve((n - 1) * kSamples + 1);
    speeds_.reserve((n - 1) * (kSamples + 1));
}

void SplinePath::Refresh() const {
    gathered_.clear();
    if (!points.empty()) {
        for (const Ref<GameObject>& ref : points) {
            const GameObject* o = ref.Get();
            if (!o || o->IsDestroyed()) continue;
            gathered_.push_back(o->transform().position());
        }
    } else if (!localPoints.empty()) {
        const glm::mat4 m = transform().LocalToWorld();
        for (const glm::vec3& p : localPoints)
            gathered_.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    }
    if (built_ && builtAlpha_ == alpha && gathered_ == raw_) return;
    raw_.assign(gathered_.begin(), gathered_.end());  // both keep their storage
    builtAlpha_ = alpha;
    built_ = true;
    Rebuild();
}

void SplinePath::Rebuild() const {
    points_.clear();
    for (const glm::vec3& p : raw_) {
        if (points_.empty() || glm::distance(points_.back(), p) > kMergeDistance) {
            points_.push_back(p);
        }
    }
    knots_.clear();
    lengths_.clear();
    const int n = static_cast<int>(points_.size());
    if (n < 2) return;

    // Knots over the extended point list: a mirrored point before the first and after the
    // last, so the end segments continue straight.
    knots_.resize(static_cast<std::size_t>(n) + 2);
    auto ext = [&](int j) -> glm::vec3 {
        if (j == 0) return 2.0f * points_[0] - points_[1];
        if (j == n + 1) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[j - 1];
    };
    knots_[0] = 0.0f;
    for (int j = 1; j < n + 2; ++j) {
        const float d = glm::distance(ext(j - 1), ext(j));
        knots_[j] = knots_[j - 1] + std::pow(d, alpha);
    }

    // Arc length at each sample by 3-point Gauss-Legendre quadrature of the speed, and the
    // speed itself, so PlaceAt can invert arc length by cubic Hermite interpolation.
    const int segments = n - 1;
    const auto samples = static_cast<std::size_t>(segments * kSamples + 1);
    lengths_.assign(samples, 0.0f);
    speeds_.assign(static_cast<std::size_t>(segments * (kSamples + 1)), 0.0f);
    constexpr float kGaussX[3] = {-0.7745966692f, 0.0f, 0.7745966692f};
    constexpr float kGaussW[3] = {5.0f / 9.0f, 8.0f / 9.0f, 5.0f / 9.0f};
    constexpr float kHalfStep = 0.5f / kSamples;
    double total = 0.0;
    for (int s = 0; s < segments; ++s) {
        for (int k = 0; k < kSamples; ++k) {
            const float mid = (static_cast<float>(k) + 0.5f) / kSamples;
            float arc = 0.0f;
            for (int g = 0; g < 3; ++g) {
                glm::vec3 d;
                Evaluate({s, mid + kGaussX[g] * kHalfStep}, nullptr, &d);
                arc += kGaussW[g] * glm::length(d);
            }
            total += static_cast<double>(arc * kHalfStep);
            lengths_[static_cast<std::size_t>(s * kSamples + k + 1)] = static_cast<float>(total);
        }
    }
    // The speed at every sample, per segment (the speed in u jumps where segments of
    // different knot spans meet, so a segment's last sample is not the next one's first).
    for (int s = 0; s < segments; ++s) {
        for (int k = 0; k <= kSamples; ++k) {
            glm::vec3 d;
            Evaluate({s, static_cast<float>(k) / kSamples}, nullptr, &d);
            speeds_[static_cast<std::size_t>(s * (kSamples + 1) + k)] = glm::length(d);
        }
    }
}

void SplinePath::Evaluate(Place place, glm::vec3* position, glm::vec3* derivative) const {
    // Barry and Goldman's pyramid for the segment between points_[i] and points_[i + 1],
    // with its derivative alongside (with respect to u).
    const int n = static_cast<int>(points_.size());
    const int i = place.segment;
    auto ext = [&](int j) -> glm::vec3 {
        if (j == 0) return 2.0f * points_[0] - points_[1];
        if (j == n + 1) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[j - 1];
    };
    const glm::vec3 p0 = ext(i), p1 = ext(i + 1), p2 = ext(i + 2), p3 = ext(i + 3);
    const float t0 = knots_[i], t1 = knots_[i + 1], t2 = knots_[i + 2], t3 = knots_[i + 3];
    const float t = t1 + (t2 - t1) * place.u;

    const glm::vec3 a1 = Lerp(p0, p1, t0, t1, t);
    const glm::vec3 a2 = Lerp(p1, p2, t1, t2, t);
    const glm::vec3 a3 = Lerp(p2, p3, t2, t3, t);
    const glm::vec3 b1 = Lerp(a1, a2, t0, t2, t);
    const glm::vec3 b2 = Lerp(a2, a3, t1, t3, t);
    if (position) *position = Lerp(b1, b2, t1, t2, t);
    if (derivative) {
        const glm::vec3 da1 = (p1 - p0) / (t1 - t0);
        const glm::vec3 da2 = (p2 - p1) / (t2 - t1);
        const glm::vec3 da3 = (p3 - p2) / (t3 - t2);
        const glm::vec3 db1 = (a2 - a1) / (t2 - t0) + Lerp(da1, da2, t0, t2, t);
        const glm::vec3 db2 = (a3 - a2) / (t3 - t1) + Lerp(da2, da3, t1, t3, t);
        const glm::vec3 dc = (b2 - b1) / (t2 - t1) + Lerp(db1, db2, t1, t2, t);
        *derivative = dc * (t2 - t1);
    }
}

SplinePath::Place SplinePath::PlaceAt(float percent) const {
    const float total = lengths_.back();
    const int samples = static_cast<int>(lengths_.size()) - 1;
    if (!(percent > 0.0f)) return {0, 0.0f};  // also NaN
    if (percent >= 1.0f) return {samples / kSamples - 1, 1.0f};
    const float s = percent * total;
    // The sample interval [k, k + 1] holding arc length s.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), s);
    const int k = std::clamp(static_cast<int>(it - lengths_.begin()) - 1, 0, samples - 1);
    const float span = lengths_[k + 1] - lengths_[k];
    float frac = 0.0f;
    if (span > 0.0f) {
        // The parameter as a cubic Hermite function of arc length: its slope at each sample
        // is 1 / speed, so equal arc steps stay equal where the speed changes within a sample.
        const float tau = (s - lengths_[k]) / span;
        const std::size_t at =
            static_cast<std::size_t>(k / kSamples * (kSamples + 1) + k % kSamples);
        const float v0 = speeds_[at];
        const float v1 = speeds_[at + 1];
        if (v0 > 0.0f && v1 > 0.0f) {
            // In sample units: the interval is 1 long, its arc `span`, so dg/dtau = span / (v h).
            const float m0 = span * kSamples / v0;
            const float m1 = span * kSamples / v1;
            const float t2 = tau * tau;
            const float t3 = t2 * tau;
            frac = (t3 - 2.0f * t2 + tau) * m0 + (-2.0f * t3 + 3.0f * t2) + (t3 - t2) * m1;
            frac = std::clamp(frac, 0.0f, 1.0f);
        } else {
            frac = tau;
        }
    }
    return {k / kSamples, (static_cast<float>(k % kSamples) + frac) / kSamples};
}

glm::vec3 SplinePath::Position(float percent) const {
    Refresh();
    if (points_.empty()) return transform().position();
    if (points_.size() == 1) return points_[0];
    glm::vec3 p;
    Evaluate(PlaceAt(percent), &p, nullptr);
    return p;
}

glm::vec3 SplinePath::Tangent(float percent) const {
    Refresh();
    const glm::vec3 forward = glm::normalize(transform().rotation() * glm::vec3(0, 0, 1));
    if (points_.size() < 2) return forward;
    glm::vec3 d;
    Evaluate(PlaceAt(percent), nullptr, &d);
    const float len = glm::length(d);
    return len > 1e-12f ? d / len : forward;
}

float SplinePath::Length() const {
    Refresh();
    return lengths_.empty() ? 0.0f : lengths_.back();
}

float SplinePath::ClosestPercent(const glm::vec3& world) const {
    Refresh();
    if (lengths_.empty() || lengths_.back() <= 0.0f) return 0.0f;
    // Nearest point on the polyline through the samples, refined along the curve by a few
    // bisection steps of the percent around it.
    const int samples = static_cast<int>(lengths_.size()) - 1;
    float best = 0.0f;
    float bestDistance = INFINITY;
    glm::vec3 a = points_[0];
    for (int k = 0; k < samples; ++k) {
        glm::vec3 b;
        Evaluate({k / kSamples, static_cast<float>(k % kSamples + 1) / kSamples}, &b, nullptr);
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(world - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(world, a + ab * t);
        if (d < bestDistance) {
            bestDistance = d;
            best = (lengths_[k] + (lengths_[k + 1] - lengths_[k]) * t) / lengths_.back();
        }
        a = b;
    }
    // Golden-section search on the true curve within one sample either side.
    const float step = 1.0f / static_cast<float>(samples);
    float lo = std::max(0.0f, best - step);
    float hi = std::min(1.0f, best + step);
    auto dist = [&](float p) {
        glm::vec3 q;
        Evaluate(PlaceAt(p), &q, nullptr);
        return glm::distance(q, world);
    };
    constexpr float kPhi = 0.6180339887f;
    float x1 = hi - (hi - lo) * kPhi;
    float x2 = lo + (hi - lo) * kPhi;
    float f1 = dist(x1);
    float f2 = dist(x2);
    for (int iter = 0; iter < 24; ++iter) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kPhi;
            f1 = dist(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kPhi;
            f2 = dist(x2);
        }
    }
    return 0.5f * (lo + hi);
}

const std::vector<glm::vec3>& SplinePath::ControlPoints() const {
    Refresh();
    return points_;
}

}  // namespace engine
