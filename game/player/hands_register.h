#pragma once
// Registers the petting hands (HandBehaviour, TouchHand, HandDirection) for designer data.

namespace engine::data {
class TypeRegistry;
}

void RegisterHandTypes(engine::data::TypeRegistry& registry);
