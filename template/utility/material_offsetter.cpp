/*
 * Start finds the material and remembers its offset, Update advances either that material or a
 * private copy by game time, and OnDisable restores the shared one.
 */
#include "template/utility/material_offsetter.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/renderer.h"

namespace Quorrin::Utility {

void MaterialOffsetter::Start() {
    auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
    material = renderer ? renderer->sharedMaterial() : engine::Ref<engine::Material>();
    if (!material) {
        engine::Log::Error("graphics", "MaterialOffsetter on " + Describe() +
                                           " needs a mesh renderer with a material");
        return;
    }
    // Taken before any scrolling, so OnDisable has the untouched value to restore.
    startOffset = material->mainTextureOffset;
    if (createInstance) {
        materialInstance = renderer->CreateMaterialCopy(*material);
        renderer->SetMaterial(materialInstance);
    }
}

void MaterialOffsetter::Update() {
    engine::Material* m = createInstance ? materialInstance.Get() : material.Get();
    // Null when Start found no material, which leaves the component idle after its one error.
    if (!m) return;
    m->mainTextureOffset = m->mainTextureOffset + offset * world().deltaTime();
}

void MaterialOffsetter::OnDisable() {
    // Without a material there is nothing to restore.
    if (engine::Material* shared = material.Get()) shared->mainTextureOffset = startOffset;
}

}  // namespace Quorrin::Utility
