#pragma once
// TowerMarkers: what the finish tower pays. It sits on the finish rig beside EndBehaviours
// and reads its marker list (`pointPositions`), so a tower of any height P gets the same
// dressing without content of its own per marker.
//
// Markers count as the end figure rises: marker n is reached with n bones (up to P - 1, the
// top; 0 bones stays at marker 0, the foot, and loses). Each winning marker 1 .. P - 1 pays
// the round's hearts times its multiplier, from x1 on marker 1 to x`topMultiplier` on the
// top, in even steps rounded to the nearest whole number (halves up):
//
//   multiplier(n) = 1 + round((top - 1) * (n - 1) / (P - 2))      (x1 when P is 2)
//
// so a tower of 10 markers reads x1 x2 x2 x3 x3 x4 x4 x5 x5 from marker 1 up.
//
// From the moment the end figure shows (the finish) until the round's end (OnEnd, when the
// result panel comes over the tower), every winning marker carries two labels on the screen, under
// `labelParent` (a UI object of the scene's canvas): its number at the step's left end and its
// multiplier beside its heart, placed each late step where the main camera sees the marker's point
// (offsets in the point's world units). The labels are made then, from the list as it stands, so a
// level that changes the tower changes them. When the round is won the reached marker lights: its
// `litPart` child (the step) takes `litMaterial`, and its labels turn `litColor` and grow by
// `litScale`. The labels take `fontSize`, or less when the markers stand closer on the screen
// than that (a tall tower's thin steps): kLabelFill of the closest two markers' spacing, never
// below kSmallestLabel, so no number runs into the next.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/graphics/material.h"
#include "engine/ui/label.h"
#include "template/core/quor_mono.h"

class EndBehaviours;

class TowerMarkers : public QuorMono {
public:
    /// The share of the markers' spacing on the screen a label may take, and the smallest a
    /// label gets (logical pixels).
    static constexpr float kLabelFill = 0.9f;
    static constexpr float kSmallestLabel = 24.0f;

    // --- Designer fields ---------------------------------------------------------------

    /// The finish: its markers, its end figure and the bones it took.
    engine::Ref<EndBehaviours> _eb;
    /// The look of the reached marker's step.
    engine::Ref<engine::Material> litMaterial;
    /// The child of a marker point that lights (its mesh renderers).
    std::string litPart = "Step";
    /// The UI object the labels are made under; empty: no labels.
    engine::Ref<engine::GameObject> labelParent;
    /// The top marker's multiplier.
    std::int32_t topMultiplier = 5;
    /// Where the number and the multiplier stand, from the marker's point, in world units.
    glm::vec3 numberOffset{-3.3f, 0.05f, -0.6f};
    glm::vec3 multiplierOffset{5.4f, 0.1f, 0.0f};
    float fontSize = 50.0f;
    engine::Color textColor = engine::Color::FromHex(0xFFFFFF);
    engine::Color litColor = engine::Color::FromHex(0xFFD23F);
    float litScale = 1.5f;

    // --- The count ---------------------------------------------------------------------

    /// The marker `bones` reach on a tower of `points` markers: 0 for none, at most the top.
    [[nodiscard]] static std::int32_t MarkerFor(std::int32_t bones, std::int32_t points);
    /// Marker `marker`'s multiplier (formula above); 0 for marker 0 or one beyond the top.
    [[nodiscard]] static std::int32_t MultiplierFor(std::int32_t marker, std::int32_t points,
                                                    std::int32_t top = 5);
    /// The number of markers of the finish now (0 without one).
    [[nodiscard]] std::int32_t Points() const;

    // --- Operations --------------------------------------------------------------------

    /// Lights marker `marker` (its step and labels); a marker outside the tower lights nothing.
    void Light(std::int32_t marker);
    /// The marker lit this round, or -1.
    [[nodiscard]] std::int32_t lit() const { return lit_; }
    /// The labels made so far, bottom to top: a number, then a multiplier, per marker 1 .. P - 1.
    [[nodiscard]] std::vector<engine::Label*> Labels() const;

protected:
    void OnWin() override;
    void OnEnd() override;
    void LateUpdate() override;

private:
    struct Tag {
        engine::Ref<engine::GameObject> point;
        engine::Ref<engine::GameObject> number;
        engine::Ref<engine::GameObject> multiplier;
    };
    void MakeLabels();
    void FitLabels();
    engine::GameObject& MakeLabel(const std::string& name, const std::string& text);
    void Place(const engine::Ref<engine::GameObject>& label, const glm::vec3& world);

    std::vector<Tag> tags_;
    bool made_ = false;
    bool ended_ = false;
    std::int32_t lit_ = -1;
};
