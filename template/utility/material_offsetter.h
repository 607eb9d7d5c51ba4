#pragma once
// MaterialOffsetter: scrolls the main texture of its object's material at `offset` texture
// units per second of game time — the shared material itself, or with createInstance a
// private copy for this object only. When disabled it puts the shared material's offset
// back where it stood at the first frame.

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/material.h"

namespace Quorrin::Utility {

class MaterialOffsetter : public engine::Component {
public:
    // Designer-set.
    bool createInstance = false;
    glm::vec2 offset{0.0f};

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Material> material;
    engine::Ref<engine::Material> materialInstance;
    glm::vec2 startOffset{0.0f};
};

}  // namespace Quorrin::Utility
