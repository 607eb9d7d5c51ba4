#pragma once
// Interactions: the dog's contact dispatcher. It sits on the dog's colliding object (tag
// "Player") and decides by the other object's tag what a contact does; the state it changes
// belongs to the components it calls.
//
// Trigger entry, tested in this order (an object has one tag; "Final" has two blocks):
//   "Bone"            +1 bone, grow, a food piece, the pick-up effect at (0, 0.5, 3) from the
//                     bone for 2 s; the bone is destroyed at once
//   "Ball Obstacle"   shrink (may lose the run), two bones thrown, push-back; then the ball
//                     leaves its parent, turns solid and, with a rigid body, dynamic, with an
//                     impulse and a torque of 15 towards +x when the dog is right of x = 2 and
//                     towards -x when left of it (none at exactly 2)
//   "Hydrant"         shrink, bones, push-back; its PopWater jet plays and, if the dog is
//                     still active, stops 2 s later (a hit that lost the run leaves it on)
//   "DisableInput"    the back rig snaps to the object's x; clamp InTunnels
//   "Tunnel"          the piece becomes visible and pops to 1.2 and back to 1 (0.1 s each)
//   "OuterRing" pops to 1.7 and settles at 1.5; "TunnelWallRight/Left/BigRight/BigLeft"
//                     and "TunnelExit" set their clamp states (one chain, first match)
//   "Final"           state End, end figure, end camera, end lighting; 0.6 s later the rise
//   "Pipe"            push-back, bones, shrink: on a pipe that loses the run the dog is
//                     still pushed and two bones still fly
//   "Poop"            red flash, splash (1 up, 2 s) and splat (0.3 down, grows to 3 in 0.5 s,
//                     then sticks to the dropping for 3 s), one unit of shrink, "Poop Crush",
//                     the dropping's collider off
//   "Hand"            only in a hand clamp state: food speed 1.05 and a squeeze
//   "Final"           the dog's own collider off: nothing reaches it any more
// Trigger exit of "Hand": the steering's _startPos and _deltaPos take the pointer's
// position, food speed 1.5. A solid collision with a "DroppableBone": +1 bone, grow, a food
// piece, the bone destroyed; no pick-up effect.
//
// Besides, the tunnel's mouth ("DisableInput") and exit play "tunnel_in" and "tunnel_out",
// and `_fx` (DogFeedback) shakes the camera on every hit and bumps the coat with a "+1" on
// every bone eaten.
//
// Deferred work (tween completions, routines) holds what its own contact captured.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "game/body/dog_parts.h"
#include "game/body/food_behaviours.h"
#include "game/hazards/damage_settings.h"
#include "game/hazards/dog_feedback.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/particle_manager.h"
#include "game/hazards/push_back.h"
#include "game/player/player_swerve.h"

class Interactions : public engine::Component {
public:
    Interactions() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    /// The bone count: raised by bones, lowered by obstacles and droppings.
    engine::Ref<DamageSettings> _ds;
    /// The dog's body, grown by a bone and shrunk by a hit.
    engine::Ref<DogParts> _dp;
    /// Pushes the dog back from an obstacle.
    engine::Ref<PushBack> _pb;
    /// Sends food pieces through the body and sets their speed in a hand.
    engine::Ref<FoodBehaviours> _fb;
    /// The finish sequence "Final" starts.
    engine::Ref<EndBehaviours> _eb;
    /// The pick-up, splash and splat effects.
    engine::Ref<ParticleManager> _pm;
    /// The steering, whose drag start is reset on leaving a hand.
    engine::Ref<PlayerSwerve> _ps;
    engine::Ref<DogFeedback> _fx;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void CollectBone(engine::GameObject& bone);
    void HitBall(engine::Collider& ball);
    void HitHydrant(engine::GameObject& hydrant);
    void EnterTunnel(engine::GameObject& tunnel);
    static void Pop(engine::GameObject& object, float peak, float rest);
    void ReachFinal();
    void HitPoop(engine::Collider& poop);
    void EnterHand();
    /// Stops this hydrant's jet 2 s from now.
    engine::Routine WaterStop(engine::Ref<engine::ParticleSystem> water);
    /// 0.6 s, then the end figure's rise, then one more frame.
    engine::Routine WaitForCam();
};
