#include "game/register.h"

#include "engine/data/registry.h"
#include "game/body/register.h"
#include "game/hazards/register.h"
#include "game/player/hands_register.h"
#include "game/player/register.h"
#include "game/ui/register.h"
#include "sdk/register.h"

// Each folder lists its own classes; they join here as they are built, in a fixed order.
void RegisterGameTypes(engine::data::TypeRegistry& registry) {
    RegisterPlayerTypes(registry);
    RegisterBodyTypes(registry);
    RegisterHandTypes(registry);
    RegisterHazardsTypes(registry);
    RegisterGameUiTypes(registry);
    RegisterSdkTypes(registry);
}
