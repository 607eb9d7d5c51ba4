/*
 * Scales a texture's v repeats with an object's local z scale, writing to the material again only
 * when the length differs from the last one applied.
 */
#include "engine/graphics/tile_by_length.h"

namespace engine {

Renderer* TileByLength::Target() {
    return gameObject().GetComponent<Renderer>();
}

void TileByLength::Start() {
    if (Renderer* r = Target()) (void)r->materials();  // this renderer's own copies from now on
    Apply();
}

void TileByLength::Apply() {
    Renderer* r = Target();
    if (!r) return;
    const GameObject* source = lengthFrom.Get();
    const float length = (source ? *source : gameObject()).transform().localScale().z;
    Ref<Material> material = r->sharedMaterial();
    if (!material || !r->OwnsMaterial(*material)) {
        // -1 differs from every non-negative length, so LateUpdate calls Apply again each frame
        // until the renderer's own material is back.
        applied_ = -1.0f;
        return;
    }
    material->mainTextureScale = {repeats.x, repeats.y * length};
    applied_ = length;
}

void TileByLength::LateUpdate() {
    const GameObject* source = lengthFrom.Get();
    const float length = (source ? *source : gameObject()).transform().localScale().z;
    if (length != applied_) Apply();
}

}  // namespace engine
