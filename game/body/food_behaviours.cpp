/*
 * Creates pieces of food, moves them down a path and removes them at its low end. Both public
 * calls lead to CreateFood, which adds to _foodStore; Update walks that list, and a tween's
 * completion takes the piece off it. The list holds handles, so each use looks the object up again
 * and skips one that is gone.
 */
#include "game/body/food_behaviours.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_path.h"
#include "engine/tween/tween.h"

void FoodBehaviours::SpawnFood() {
    CreateFood();
}

void FoodBehaviours::SqueezeDog() {
    CreateFood();
}

// Without a template nothing is made and nothing is logged.
void FoodBehaviours::CreateFood() {
    const engine::GameObject* original = _food.Get();
    if (!original) return;
    engine::World& w = world();
    engine::GameObject& piece =
        w.Instantiate(*original, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    engine::GameObject* player = w.FindByName("Player");
    if (!player) {
        engine::Log::Error("game",
                           "FoodBehaviours: there is no object named \"Player\" to "
                           "carry the food");
        return;
    }
    piece.SetParent(player, true);
    _foodStore.emplace_back(&piece);

    // Going over the older pieces too gives a path to one that was stored while "Spline" was
    // missing, the next time food is made.
    for (const engine::Ref<engine::GameObject>& stored : _foodStore) {
        engine::GameObject* p = stored.Get();
        if (!p || p->IsDestroyed()) continue;
        auto* follower = p->GetComponent<engine::SplineFollower>();
        if (!follower) continue;
        engine::GameObject* spline = w.FindByName("Spline");
        auto* path = spline ? spline->GetComponent<engine::SplinePath>() : nullptr;
        if (!path) {
            engine::Log::Error("game",
                               "FoodBehaviours: there is no object named \"Spline\" "
                               "with a path for the food");
            return;
        }
        follower->path = path;
    }
}

void FoodBehaviours::Update() {
    if (!_foodStore.empty()) FoodMovement();
}

void FoodBehaviours::FoodMovement() {
    engine::World& w = world();
    const float dt = w.deltaTime();
    // By index: a pop started here may finish in a later frame only, but the list must not be
    // walked through iterators that a completion could invalidate.
    for (std::size_t i = 0; i < _foodStore.size(); ++i) {
        // A copy of the handle, because the piece's slot in the list may change before the
        // completion runs.
        const engine::Ref<engine::GameObject> piece = _foodStore[i];
        engine::GameObject* p = piece.Get();
        if (!p || p->IsDestroyed()) continue;
        auto* follower = p->GetComponent<engine::SplineFollower>();
        if (!follower) continue;
        _percentage = follower->Percent();
        // At percent 0.5, speed 1.5 and a frame of 0.02 s, the piece goes to 0.47.
        _percentage = _percentage - dt * _foodSpeed;
        follower->SetPercent(_percentage);
        // Tests the value computed here, not one read back from the follower. At speed 1, a piece
        // starting at 1.0 gets here after about 0.8 s.
        if (_percentage > 0.2f) continue;
        // A new pop in every frame the piece is down there; the first to finish removes it.
        // The completion holds two handles and nothing else, so it fits in the callback
        // without a heap block.
        engine::TweenSystem::Of(w)
            .LocalScale(*p, glm::vec3(1.0f), 0.1f)
            .OnComplete([self = engine::Ref<FoodBehaviours>(this), piece] {
                // The piece may have been destroyed by other code during the pop; then only its
                // list entry is left to remove.
                if (engine::GameObject* gone = piece.Get(); gone && !gone->IsDestroyed()) {
                    engine::World& world = gone->world();
                    engine::TweenSystem::Of(world).Kill(*gone);
                    world.Destroy(*gone, static_cast<double>(0.01f));
                }
                // Outside the test above, so the entry goes even when the object has gone first.
                // This component may be gone too, hence the handle.
                if (FoodBehaviours* fb = self.Get()) fb->RemoveFromStore(piece);
            });
    }
}

// A piece no longer listed is ignored, so a second completion for it changes nothing; the others
// keep their order.
void FoodBehaviours::RemoveFromStore(const engine::Ref<engine::GameObject>& piece) {
    auto it = std::find(_foodStore.begin(), _foodStore.end(), piece);
    if (it != _foodStore.end()) _foodStore.erase(it);
}
