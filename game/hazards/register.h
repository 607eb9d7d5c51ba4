#pragma once
// Registers the hazards, the finish and the score for designer data.

namespace engine::data {
class TypeRegistry;
}

void RegisterHazardsTypes(engine::data::TypeRegistry& registry);
