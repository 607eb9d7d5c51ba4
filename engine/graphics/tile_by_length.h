#pragma once
// Keeps a texture's repeats per world unit on a mesh that stretches: the markings on a body
// whose length grows (spots along a dog, planks along a bridge) multiply instead of smearing.
//
//   auto* coat = visual.AddComponent<engine::TileByLength>();
//   coat->lengthFrom = bodyObject;   // whose local z scale is the length
//   coat->repeats = {2.0f, 0.7f};    // twice around, 0.7 repeats per unit of length
//
// Late in every frame in which the length changed, the slot-0 material of the first renderer
// on its object gets
// mainTextureScale = (repeats.x, repeats.y × length), where the length is `lengthFrom`'s
// local z scale (the object's own when empty). The material is the renderer's private copy
// (taken at Start), so the shared asset is never changed; while the slot holds a material
// the renderer does not own (a look swapped in for a moment) nothing is written, and the
// repeats are set again once its own copy is back.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/graphics/renderer.h"

namespace engine {

class TileByLength : public Component {
public:
    // --- Designer fields ---------------------------------------------------------------------

    /// The object whose local z scale is the length; empty: this object.
    Ref<GameObject> lengthFrom;
    /// Texture repeats across u, and along v per unit of length.
    glm::vec2 repeats{1.0f, 1.0f};

    /// Sets the repeats now (the late update calls it when the length changes).
    void Apply();

    void VisitRefs(RefRemapper& remap) override { remap(lengthFrom); }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    [[nodiscard]] Renderer* Target();
    float applied_ = -1.0f;  // the length last written, or -1
};

}  // namespace engine
