#include "game/register.h"

#include "engine/data/registry.h"

// Each folder lists its own classes; they join here as they are built.
void RegisterGameTypes(engine::data::TypeRegistry& registry) { (void)registry; }
