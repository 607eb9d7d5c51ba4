#include "game/player/player_movement.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/player/game_settings.h"

void PlayerMovement::Update() {
    GameSettings* settings = GameSettings::Instance();
    if (!settings) return;  // a scene without GameSettings has no run to start
    switch (settings->state) {
        case CharacterState::Play:
            TranslatePlayer();
            break;
        case CharacterState::Idle:
            IdleInputs(*settings);
            break;
        case CharacterState::Lose:
        case CharacterState::End:
            break;
    }
}

void PlayerMovement::TranslatePlayer() {
    if (!isTranslating) return;
    engine::Transform& t = transform();
    // Along the object's own forward axis: turned by its rotation, not stretched by its scale.
    const float distance = _moveSpeed * world().deltaTime();
    t.SetPosition(t.position() + t.rotation() * glm::vec3(0.0f, 0.0f, distance));
}

void PlayerMovement::IdleInputs(GameSettings& settings) {
    if (!world().pointer().down) return;
    settings.state = CharacterState::Play;
    if (Animations* legs = _an.Get()) legs->RunAnimation();
}
