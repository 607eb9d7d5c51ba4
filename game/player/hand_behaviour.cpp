/*
 * Carries a petting from entry to exit through the shared clamp state, which the steering polls: a
 * hand state stops drag input, and OnRunning on exit allows it again. animateOnce links the two
 * handlers: entry sets it to refuse repeats, and exit clears it.
 */
#include "game/player/hand_behaviour.h"

#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "game/player/game_settings.h"

void HandBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player") || animateOnce) return;
    GameSettings::Instance()->_clampState =
        handState == HandDirection::Right ? ClampState::HandRight : ClampState::HandLeft;
    if (handAnim) handAnim->SetTrigger("HandPet");
    animateOnce = true;
    engine::Audio::Play("petting");
}

void HandBehaviour::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    animateOnce = false;
    GameSettings::Instance()->_clampState = ClampState::OnRunning;
    // The event of this exit still reaches the dog: delivery, once begun, ignores this.
    if (auto* own = gameObject().GetComponent<engine::Collider>()) own->SetEnabled(false);
}
