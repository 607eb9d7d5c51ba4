/*
 * Turns the dog's contacts into game effects, choosing by the other object's tag. Each branch
 * calls the components that own the bones, body, food, push and finish, and adds sound, feedback
 * and, for hits and pick-ups, a play event. Clamp and run state are shared through GameSettings,
 * which must exist before the first trigger entry. What has to happen later is left to tweens and
 * routines that hold handles and test them when they resume. Bone counts are read around the calls
 * that change them, so the order of calls decides what an event reports.
 */
#include "game/hazards/interactions.h"

#include "engine/anim/animation_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/renderer.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "game/body/ui_settings.h"
#include "game/hazards/pop_water.h"
#include "game/play_events.h"
#include "game/player/game_settings.h"

namespace {

const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

void SetClamp(ClampState state) {
    GameSettings::Instance()->_clampState = state;
}

// `after` may come in below zero: a dropping hit with 0 bones passes -1, and the event carries 0.
void ReportHit(const std::string& tag, std::int32_t before, std::int32_t after) {
    PlayEvent e;
    e.kind = PlayEvent::Kind::Hit;
    e.what = tag;
    e.bones = before;
    e.after = after < 0 ? 0 : after;
    ReportPlay(e);
}

// Both callers raise the count first, so `bones` includes the one just eaten.
void ReportPickup(const std::string& tag, std::int32_t bones) {
    PlayEvent e;
    e.kind = PlayEvent::Kind::Pickup;
    e.what = tag;
    e.bones = bones;
    ReportPlay(e);
}

}  // namespace

void Interactions::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    const std::string& tag = object.tag();
    // Kept for the comparison at the end, since several branches below may change the clamp state.
    const ClampState clampBefore = GameSettings::Instance()->_clampState;

    if (tag == "Bone") CollectBone(object);
    if (tag == "Ball Obstacle") HitBall(other);
    if (tag == "Hydrant") HitHydrant(object);
    if (tag == "DisableInput") {
        if (_ps && _ps->backRig) {
            // Only x is taken from the tunnel mouth: a rig at (1.2, 0, 30) and a mouth at x = -2
            // give (-2, 0, 30).
            glm::vec3 p = _ps->backRig->transform().position();
            p.x = object.transform().position().x;
            _ps->backRig->transform().SetPosition(p);
        }
        SetClamp(ClampState::InTunnels);
        engine::Audio::Play("tunnel_in");
    }
    if (tag == "Tunnel") EnterTunnel(object);
    if (tag == "OuterRing") {
        Pop(object, 1.7f, 1.5f);
    } else if (tag == "TunnelWallRight") {
        SetClamp(ClampState::OutTunnelRight);
    } else if (tag == "TunnelWallLeft") {
        SetClamp(ClampState::OutTunnelLeft);
    } else if (tag == "TunnelExit") {
        SetClamp(ClampState::OnRunning);
        engine::Audio::Play("tunnel_out");
    } else if (tag == "TunnelWallBigRight") {
        SetClamp(ClampState::OutTunnelBigRight);
    } else if (tag == "TunnelWallBigLeft") {
        SetClamp(ClampState::OutTunnelBigLeft);
    }
    if (tag == "Final") ReachFinal();
    if (tag == "Pipe") {
        // Reported before SpawnBones and LoseScale, so the event holds the bones carried into the
        // hit.
        if (_ds) ReportHit(tag, _ds->boneCount, 0);
        engine::Audio::Play("hit");
        if (_fx) _fx->Hit(1.0f);
        if (_pb) _pb->PushPlayer();
        if (_ds) _ds->SpawnBones();
        if (_ds) _ds->LoseScale();
    }
    if (tag == "Poop") HitPoop(other);
    if (tag == "Hand") EnterHand();
    if (tag == "Final") {
        if (auto* own = gameObject().GetComponent<engine::Collider>()) own->SetEnabled(false);
    }
    const ClampState clamp = GameSettings::Instance()->_clampState;
    // Reports only a crossing of the InTunnels border. InTunnels to OnRunning sends TunnelLeft,
    // and so does InTunnels to a wall state; OutTunnelLeft to OnRunning sends nothing, nor does a
    // second mouth entered while already InTunnels.
    if ((clampBefore == ClampState::InTunnels) != (clamp == ClampState::InTunnels)) {
        PlayEvent e;
        e.kind = clamp == ClampState::InTunnels ? PlayEvent::Kind::TunnelEntered
                                                : PlayEvent::Kind::TunnelLeft;
        ReportPlay(e);
    }
}

void Interactions::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Hand")) return;
    if (_ps) {
        // Both take the same pointer position, so their difference is zero and the movement made
        // inside the hand is not carried over.
        _ps->_startPos = world().pointer().position;
        _ps->_deltaPos = world().pointer().position;
    }
    // Undoes the slow food speed EnterHand sets; it happens on every exit, whether or not the
    // entry counted.
    if (_fb) _fb->_foodSpeed = 1.5f;
}

void Interactions::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("DroppableBone")) return;
    if (_ds) _ds->CollectBoneCount();
    if (_ds) ReportPickup(other->tag(), _ds->boneCount);
    if (_dp) _dp->DogGrowth();
    if (_fb) _fb->SpawnFood();
    if (_fx) _fx->Bone();
    // Last, because the tag of the bone is still read for the report above.
    world().Destroy(*other);
}

void Interactions::CollectBone(engine::GameObject& bone) {
    engine::Audio::Play("pickup");
    if (_fx) _fx->Bone();
    if (_ds) _ds->CollectBoneCount();
    if (_ds) ReportPickup(bone.tag(), _ds->boneCount);
    if (_dp) _dp->DogGrowth();
    if (_fb) _fb->SpawnFood();
    if (_pm && _pm->boneParticle) {
        const glm::vec3 at = bone.transform().position() + glm::vec3(0.0f, 0.5f, 3.0f);
        world().Destroy(world().Instantiate(*_pm->boneParticle, at, kNoRotation), 2.0);
    }
    world().Destroy(bone);
}

void Interactions::HitBall(engine::Collider& ball) {
    if (_ds) ReportHit(ball.gameObject().tag(), _ds->boneCount, 0);
    engine::Audio::Play("hit");
    if (_fx) _fx->Hit(1.0f);
    // Runs before the bones and the push, the reverse of the "Pipe" branch, so a hit that loses
    // the run has already switched the dog off when those two are called.
    if (_ds) _ds->LoseScale();
    if (_ds) _ds->SpawnBones();
    if (_pb) _pb->PushPlayer();
    engine::GameObject& object = ball.gameObject();
    object.SetParent(nullptr, true);
    ball.SetIsTrigger(false);
    auto* body = object.GetComponent<engine::Rigidbody>();
    if (!body) return;
    // Must come before the impulses: a kinematic body does not respond to forces.
    body->SetIsKinematic(false);
    // The dog's x decides, not the ball's: with the dog at 1.2 the push is -15 even if the ball
    // lies to its right.
    const float x = transform().position().x;
    float push = 0.0f;
    if (x > 2.0f) {
        push = 15.0f;
    } else if (x < 2.0f) {
        push = -15.0f;
    }
    if (push != 0.0f) {
        body->AddForce({push, 0.0f, 0.0f}, engine::ForceMode::Impulse);
        body->AddTorque({push, 0.0f, 0.0f}, engine::ForceMode::Impulse);
    }
}

void Interactions::HitHydrant(engine::GameObject& hydrant) {
    if (_ds) ReportHit(hydrant.tag(), _ds->boneCount, 0);
    engine::Audio::Play("hit");
    if (_fx) _fx->Hit(1.0f);
    if (_ds) _ds->LoseScale();
    if (_ds) _ds->SpawnBones();
    if (_pb) _pb->PushPlayer();
    auto* pop = hydrant.GetComponent<PopWater>();
    if (!pop || !pop->waterParticle) return;
    pop->waterParticle->Play();
    // A hit that lost the run switched the dog off: no stop is scheduled, the jet stays on.
    if (gameObject().activeInHierarchy()) StartRoutine(WaterStop(pop->waterParticle));
}

// Holds the particle system itself, not the hydrant, and tests it after the wait in case it has
// gone by then.
engine::Routine Interactions::WaterStop(engine::Ref<engine::ParticleSystem> water) {
    co_await engine::WaitSeconds{2.0};
    if (water) water->Stop();
}

void Interactions::EnterTunnel(engine::GameObject& tunnel) {
    auto* renderer = tunnel.GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        engine::Log::Error("game",
                           "Interactions: tunnel " + tunnel.Describe() + " has no mesh renderer");
        return;
    }
    // Made visible before the pop, so the growth can be seen.
    renderer->SetEnabled(true);
    Pop(tunnel, 1.2f, 1.0f);
}

// Two tweens of 0.1 s, the second started by the end of the first. Both scales are absolute and
// uniform: a tunnel piece that stood at 0.8 goes to 1.2 and ends at 1.0, not back at 0.8. The
// handle lets the second tween be skipped if the object is destroyed in between.
void Interactions::Pop(engine::GameObject& object, float peak, float rest) {
    engine::Ref<engine::GameObject> target(&object);
    engine::Tween::LocalScale(object, glm::vec3(peak), 0.1f).OnComplete([target, rest] {
        if (target) engine::Tween::LocalScale(*target, glm::vec3(rest), 0.1f);
    });
}

void Interactions::ReachFinal() {
    // Set first and even without _eb; HitFeedback::LoseReason reads this state to tell a loss at
    // the tower from a hit.
    GameSettings::Instance()->state = CharacterState::End;
    if (_eb) {
        _eb->ActivateEndPlayer();
        _eb->ActivateEndCam();
        _eb->SwitchLighting();
    }
    StartRoutine(WaitForCam());
}

engine::Routine Interactions::WaitForCam() {
    // Leaves 0.6 s between switching to the end camera and the rise of the end figure.
    co_await engine::WaitSeconds{0.6};
    if (_eb) _eb->EndPlayerMovement();
    co_await engine::NextFrame{};
}

void Interactions::HitPoop(engine::Collider& poop) {
    engine::Audio::Play("dropping");
    if (_fx) _fx->HitPoop();
    engine::GameObject& object = poop.gameObject();
    const glm::vec3 at = object.transform().position();
    if (_pb && _pb->_ui) _pb->_ui->ColorLerp();
    // Taken from the singleton rather than `_pm`, so the splash and splat do not depend on that
    // field; CollectBone does use the field.
    ParticleManager* pm = ParticleManager::Instance();
    if (pm && pm->poopSplash) {
        world().Destroy(
            world().Instantiate(*pm->poopSplash, at + glm::vec3(0.0f, 1.0f, 0.0f), kNoRotation),
            2.0);
    }
    if (pm && pm->poopSplat) {
        engine::GameObject& splat =
            world().Instantiate(*pm->poopSplat, at + glm::vec3(0.0f, -0.3f, 0.0f),
                                pm->poopSplat->transform().rotation());
        engine::Ref<engine::GameObject> splatRef(&splat);
        engine::Ref<engine::GameObject> poopRef(&object);
        // The splat lives about 3.5 s: 0.5 s of growth, then 3 s. If the dropping is gone when the
        // growth ends, the splat stays unattached but is still destroyed.
        engine::Tween::LocalScale(splat, glm::vec3(3.0f), 0.5f).OnComplete([splatRef, poopRef] {
            if (!splatRef) return;
            if (poopRef) splatRef->SetParent(poopRef.Get(), true);
            splatRef->world().Destroy(*splatRef, 3.0);
        });
    }
    if (_ds) {
        // The count is read again after the shrink starts: an earlier shrink it brought to
        // its end may have taken bones already.
        const std::int32_t before = _ds->boneCount;
        _ds->LoseScalePoop();
        // The 1 is this dropping's own bone, not yet off the count. From 4 bones the report is 4
        // to 3; if the call also finished an earlier shrink that took one, the count reads 3 and
        // the report is 4 to 2.
        ReportHit(object.tag(), before, _ds->boneCount - 1);
    }
    auto* anim = object.GetComponentInChildren<engine::AnimationController>(true);
    if (!anim) {
        engine::Log::Error(
            "game", "Interactions: dropping " + object.Describe() + " has no animation controller");
        return;
    }
    anim->SetTrigger("Poop Crush");
    // With the collider off, the same dropping cannot be hit twice.
    poop.SetEnabled(false);
}

void Interactions::EnterHand() {
    const ClampState clamp = GameSettings::Instance()->_clampState;
    // No branch of OnTriggerEnter sets either hand state, so the contact counts only if the clamp
    // was already in one when the dog arrived.
    if (clamp != ClampState::HandLeft && clamp != ClampState::HandRight) return;
    if (!_fb) return;
    // Holds until OnTriggerExit puts the speed to 1.5.
    _fb->_foodSpeed = 1.05f;
    _fb->SqueezeDog();
}
