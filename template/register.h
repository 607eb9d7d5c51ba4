#pragma once
// Registers the template library's components, data assets and enums for designer data.
// Called once at start-up, after engine::data::RegisterEngineTypes.

namespace engine::data {
class TypeRegistry;
}

namespace Quorrin {

void RegisterTemplateTypes(engine::data::TypeRegistry& registry);

}  // namespace Quorrin
