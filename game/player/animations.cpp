/*
 * Sends each trigger to both leg controllers, testing them separately so that a missing one does
 * not keep the other from switching.
 */
#include "game/player/animations.h"

void Animations::RunAnimation() {
    if (engine::AnimationController* back = backLeg.Get()) back->SetTrigger("Back Run");
    if (engine::AnimationController* front = frontLeg.Get()) front->SetTrigger("Front Run");
}

void Animations::IdleAnimation() {
    if (engine::AnimationController* back = backLeg.Get()) back->SetTrigger("Idle");
    if (engine::AnimationController* front = frontLeg.Get()) front->SetTrigger("Idle");
}
