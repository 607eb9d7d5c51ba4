#pragma once
// FoodBehaviours: every bone the dog eats, and every squeeze of a petting hand, sends a
// piece of food through the dog's body.
//
// A piece is a copy of the `_food` template, which carries a spline follower and a
// FoodColorizer. Creating one (SpawnFood and SqueezeDog do the same):
//   1. copy `_food` at this object's world position, unrotated;
//   2. parent it to the object named "Player", keeping its world placement;
//   3. append it to `_foodStore`;
//   4. give every stored piece with a follower the path of the object named "Spline"
//      (looked up again for each piece), the new one and all older ones alike.
// A new piece starts at the percent its template's follower holds; it is placed on the
// path by its first movement.
//
// Every frame each stored piece with a follower moves `_foodSpeed` × frame time down the
// path (towards percent 0, placed at once, firing nothing). In every frame in which a piece
// is at or below 0.2 it starts a 0.1 s pop of its local scale to (1, 1, 1); the first pop to
// finish stops the piece's other tweens, takes it off the list and destroys it 0.01 s
// later. Removal happens in a tween completion, never while the list is walked.
//
// A missing "Player" leaves the new piece where it was made, outside the list; a missing
// "Spline" (or one without a path) stops the path assignment. Both are logged as errors.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class FoodBehaviours : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Working value of the movement step (the percent of the piece being moved); it means
    /// nothing between frames.
    float _percentage = 0.0f;
    /// Path fraction per second, shared by every piece. The hands change it: 1.05 while one
    /// squeezes, 1.5 after the dog has left one.
    float _foodSpeed = 0.0f;
    /// The food piece template: a spline follower and a FoodColorizer.
    engine::Ref<engine::GameObject> _food;
    /// The live pieces, in order of creation; a level starts with it empty.
    std::vector<engine::Ref<engine::GameObject>> _foodStore;

    // --- Operations --------------------------------------------------------------------

    /// Sends one piece for a bone eaten.
    void SpawnFood();
    /// Sends one piece for a squeeze; the same as SpawnFood.
    void SqueezeDog();

protected:
    void Update() override;

private:
    void CreateFood();
    void FoodMovement();
    void RemoveFromStore(const engine::Ref<engine::GameObject>& piece);
};
