#pragma once
// Registers the dog-body classes for designer data: DogParts, FoodBehaviours, FoodColorizer
// and UISettings.

namespace engine::data {
class TypeRegistry;
}

void RegisterBodyTypes(engine::data::TypeRegistry& registry);
