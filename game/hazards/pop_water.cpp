/*
 * Passes start and stop requests on to the water jet and ignores them while none is assigned.
 */
#include "game/hazards/pop_water.h"

void PopWater::EnableWater() {
    if (waterParticle) waterParticle->Play();
}

void PopWater::DisableWater() {
    if (waterParticle) waterParticle->Stop();
}
