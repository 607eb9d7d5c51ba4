/*
 * Labels the finish tower's markers on the screen and lights the one the round reached. LateUpdate
 * does nothing until the end figure is active; then it makes the labels once, fits their size to
 * the markers' spacing and moves them over their points. OnWin turns the bone result into a marker
 * and passes it to Light, which makes the labels itself if they do not exist yet. OnEnd hides them
 * and sets the flag that stops LateUpdate.
 */
#include "game/hazards/tower_markers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/graphics/renderer.h"
#include "engine/ui/ui_rect.h"
#include "game/hazards/end_behaviours.h"

// Marker 0 is the foot, so 10 points offer 9 winning markers: 12 bones give min(12, 9) = 9.
std::int32_t TowerMarkers::MarkerFor(std::int32_t bones, std::int32_t points) {
    if (bones <= 0 || points <= 0) return 0;
    return std::min(bones, points - 1);
}

std::int32_t TowerMarkers::MultiplierFor(std::int32_t marker, std::int32_t points,
                                         std::int32_t top) {
    if (marker < 1 || marker > points - 1) return 0;
    // Takes the cases the formula cannot: with 2 points span would be 0 and the division below
    // would have no result.
    if (points <= 2 || top <= 1) return 1;
    // Whole numbers only: round((top - 1)(n - 1) / (P - 2)) with halves up, as integers.
    const std::int64_t steps = static_cast<std::int64_t>(top - 1) * (marker - 1);
    const std::int64_t span = points - 2;
    // Adding span before dividing by 2 * span rounds halves up. For top 5, 10 points and marker 2,
    // steps is 4 and span 8, so (8 + 8) / 16 = 1 and the marker pays x2; marker 3 gives (16 + 8) /
    // 16 = 1, also x2.
    return 1 + static_cast<std::int32_t>((2 * steps + span) / (2 * span));
}

std::int32_t TowerMarkers::Points() const {
    return _eb ? static_cast<std::int32_t>(_eb->pointPositions.size()) : 0;
}

void TowerMarkers::OnWin() {
    if (!_eb) return;
    Light(MarkerFor(_eb->boneResult, Points()));
}

void TowerMarkers::Light(std::int32_t marker) {
    if (!_eb || marker < 0 || marker >= Points()) return;
    lit_ = marker;
    engine::GameObject* point = _eb->pointPositions[static_cast<std::size_t>(marker)].Get();
    if (point && litMaterial) {
        for (const auto& child : point->children()) {
            if (child->IsDestroyed() || child->name() != litPart) continue;
            if (auto* renderer = child->GetComponent<engine::Renderer>()) {
                // Works on a copy of the material list, puts litMaterial in each slot and sets the
                // list back; an empty list gets one slot so the step still changes its look.
                std::vector<engine::Ref<engine::Material>> list = renderer->sharedMaterials;
                if (list.empty()) list.resize(1);
                std::fill(list.begin(), list.end(), litMaterial);
                renderer->SetMaterials(std::move(list));
            }
        }
    }
    // Light may run before a late step has made the labels, and the loop below needs the tags to
    // find the marker's pair.
    MakeLabels();
    for (const Tag& tag : tags_) {
        if (tag.point.Get() != point) continue;
        for (const auto& label : {tag.number, tag.multiplier}) {
            if (!label) continue;
            if (auto* text = label->GetComponent<engine::Label>()) text->color = litColor;
            label->transform().SetLocalScale(glm::vec3(litScale));
        }
    }
}

std::vector<engine::Label*> TowerMarkers::Labels() const {
    std::vector<engine::Label*> out;
    for (const Tag& tag : tags_) {
        for (const auto& label : {tag.number, tag.multiplier}) {
            if (label) out.push_back(label->GetComponent<engine::Label>());
        }
    }
    return out;
}

void TowerMarkers::OnEnd() {
    // Without this flag the next LateUpdate would call Place, which sets labels active again.
    ended_ = true;
    for (const Tag& tag : tags_) {
        for (const auto& label : {tag.number, tag.multiplier}) {
            if (label) label->SetActive(false);
        }
    }
}

void TowerMarkers::LateUpdate() {
    const bool finishing = _eb && _eb->endPlayer && _eb->endPlayer->activeInHierarchy();
    if (!finishing || ended_) return;
    MakeLabels();
    FitLabels();
    for (const Tag& tag : tags_) {
        if (!tag.point) continue;
        const glm::vec3 at = tag.point->transform().position();
        Place(tag.number, at + numberOffset);
        Place(tag.multiplier, at + multiplierOffset);
    }
}

void TowerMarkers::FitLabels() {
    engine::CameraBrain* camera = engine::CameraBrain::Main(world());
    if (!camera || tags_.size() < 2) return;
    // The closest two neighbouring markers on the screen, in logical pixels.
    float spacing = std::numeric_limits<float>::infinity();
    for (std::size_t i = 1; i < tags_.size(); ++i) {
        if (!tags_[i - 1].point || !tags_[i].point) continue;
        const float a = camera->WorldToScreen(tags_[i - 1].point->transform().position()).y;
        const float b = camera->WorldToScreen(tags_[i].point->transform().position()).y;
        spacing = std::min(spacing, std::fabs(b - a));
    }
    // Spacing stays infinite when no two neighbouring tags both have a point; the labels then keep
    // their size.
    if (!std::isfinite(spacing)) return;
    // With the default fontSize of 50, a spacing of 40 gives 36, 100 gives 50 and 20 gives 24. The
    // inner min keeps the lower bound from passing the upper one when fontSize is under 24, as
    // std::clamp requires.
    const float size =
        std::clamp(spacing * kLabelFill, std::min(kSmallestLabel, fontSize), fontSize);
    for (const Tag& tag : tags_) {
        for (const auto& object : {tag.number, tag.multiplier}) {
            auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
            if (!label || label->fontSize == size) continue;
            label->fontSize = size;
            label->outlineWidth = size / 10.0f;
            if (auto* rect = object->GetComponent<engine::UIRect>())
                rect->size = {size * 3.0f, size * 1.4f};
        }
    }
}

void TowerMarkers::MakeLabels() {
    if (made_ || !_eb || !labelParent) return;
    // Set only past the guards, so a call without a finish or a label parent leaves a later call
    // free to build. After that the tags stay as made, even if pointPositions changes.
    made_ = true;
    const std::int32_t points = Points();
    for (std::int32_t n = 1; n < points; ++n) {
        Tag tag;
        tag.point = _eb->pointPositions[static_cast<std::size_t>(n)];
        tag.number = engine::Ref<engine::GameObject>(
            &MakeLabel("Marker " + std::to_string(n), std::to_string(n)));
        tag.multiplier = engine::Ref<engine::GameObject>(
            &MakeLabel("Multiplier " + std::to_string(n),
                       "×" + std::to_string(MultiplierFor(n, points, topMultiplier))));
        tags_.push_back(std::move(tag));
    }
}

engine::GameObject& TowerMarkers::MakeLabel(const std::string& name, const std::string& text) {
    engine::GameObject& object = world().CreateObject(name, labelParent.Get());
    auto* rect = object.AddComponent<engine::UIRect>();
    rect->size = {fontSize * 3.0f, fontSize * 1.4f};
    auto* label = object.AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = textColor;
    label->outlineWidth = fontSize / 10.0f;
    return object;
}

void TowerMarkers::Place(const engine::Ref<engine::GameObject>& label, const glm::vec3& at) {
    if (!label) return;
    engine::CameraBrain* camera = engine::CameraBrain::Main(world());
    if (!camera) return;
    const glm::vec3 screen = camera->WorldToScreen(at);
    // A point behind the camera can still give an x and y, so the depth decides whether the label
    // shows.
    label->SetActive(screen.z > 0.0f);
    label->transform().SetPosition({screen.x, screen.y, 0.0f});
}
