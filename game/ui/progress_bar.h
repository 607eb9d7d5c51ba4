#pragma once
// ProgressBar: how far the dog is from the start to the finish line, as the horizontal fill
// of an image (its fillAmount, from the left).
//
//   progress = (z - start z) / (finish z - start z), limited to 0..1
//
// z being the tracked object's world z now, the finish's read afresh every frame (the
// finish rig is moved to the level's marker after the level loads). The start z is the
// tracked object's z at the bar's first frame (the round's start: the dog has not moved
// yet), or, if it is missing then, when it first appears. It is worked out in the late step,
// after the dog's forward step of the frame. Without a tracked object or a finish the bar
// keeps its last value (empty at first); a finish at or behind the start shows it empty.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class ProgressBar : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// What runs (the dog's root, "Player").
    engine::Ref<engine::GameObject> target;
    /// The finish line (the finish rig's "Final" gate).
    engine::Ref<engine::GameObject> finish;
    /// The image whose fill shows the progress.
    engine::Ref<engine::Image> fill;

    // --- State -------------------------------------------------------------------------

    /// The last progress shown, 0 to 1.
    [[nodiscard]] float progress() const { return progress_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Show();

    std::optional<float> startZ_;
    float progress_ = 0.0f;
};
