/*
 * Plays the feedback for hits and eaten bones. Bone() projects a point on the dog to the screen,
 * then makes a label there or takes over the one still alive, and starts a rise followed by a fade
 * that destroys it. label_ and count_ carry the running number from one call to the next.
 */
#include "game/hazards/dog_feedback.h"

#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/label.h"

void DogFeedback::Hit(float strength) {
    if (engine::CameraShake* s = shake.Get()) s->Shake(strength);
}

void DogFeedback::Bone() {
    if (ScalePop* pop = bump.Get()) pop->Play();
    engine::GameObject* from = plusOneFrom.Get();
    engine::CameraBrain* camera = engine::CameraBrain::Main(world());
    if (!plusOne || !from || !camera) return;
    glm::vec3 screen = camera->WorldToScreen(from->transform().position());
    if (screen.z <= 0.0f) return;  // behind the camera
    screen.z = 0.0f;
    screen.y += plusOneLift;
    if (label_ && !label_->IsDestroyed()) {
        // The old rise or fade must stop first, or it would fight the new one. The scale is reset
        // because a label caught in its fade is already partly shrunk. With 0.5 s of rise and 0.15
        // s of fade, a bone eaten 0.6 s after the last still counts on.
        engine::Tween::Kill(*label_);
        label_->transform().SetPosition(screen);
        label_->transform().SetLocalScale(plusOne->transform().localScale());
        ++count_;
    } else {
        engine::GameObject* parent = canvas ? &canvas->gameObject() : nullptr;
        label_ = engine::Ref<engine::GameObject>(
            &world().Instantiate(*plusOne, screen, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent));
        count_ = 1;
    }
    engine::GameObject& label = *label_;
    if (auto* text = label.GetComponent<engine::Label>())
        text->SetText("+" + std::to_string(count_));
    if (auto* pop = label.GetComponent<ScalePop>()) pop->Play();
    engine::Ref<engine::GameObject> self(&label);
    // Copied so that the completion needs only the label, not this component.
    const float fade = plusOneFade;
    engine::Tween::PositionY(label, screen.y + plusOneRise, plusOneTime)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([self, fade] {
            if (!self) return;
            engine::Tween::LocalScale(*self, glm::vec3(0.0f), fade).OnComplete([self] {
                if (self) self->world().Destroy(*self);
            });
        });
}
