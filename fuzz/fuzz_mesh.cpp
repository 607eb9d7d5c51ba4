// The mesh builder from designer fields: the input is a MeshAsset file (its parts and groups,
// each number a designer could write), loaded the way the game loads it and then built.
// Whatever the fields, building must stay within the vertex limit, every index must name a
// vertex, the submeshes must cover the indices in slot order, and a refused mesh is empty.
// Huge counts and detail must cost nothing: the count is known before anything is made.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/graphics/mesh.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_mesh: %s\n", what);
    std::abort();
}

void CheckBuilt(const engine::MeshAsset& mesh) {
    const std::uint64_t counted = engine::MeshVertexCount(mesh.parts, mesh.groups);
    const engine::MeshData& built = mesh.mesh();
    if (built.vertexCount() > engine::kMaxMeshVertices) Fail("more vertices than a mesh may have");
    if (built.vertexCount() > counted) Fail("more vertices than counted");
    if (counted > engine::kMaxMeshVertices && built.vertexCount() != 0)
        Fail("a mesh over the limit was built");
    if (built.normals.size() != built.vertexCount() || built.uvs.size() != built.vertexCount()) {
        Fail("attributes of different lengths");
    }
    if (built.indices.size() % 3 != 0) Fail("a triangle without three corners");
    for (const std::uint32_t i : built.indices) {
        if (i >= built.vertexCount()) Fail("an index past the vertices");
    }
    std::uint32_t next = 0;
    int slot = -1;
    for (const engine::Submesh& sub : built.submeshes) {
        if (sub.indexStart != next || sub.materialSlot <= slot || sub.indexCount == 0) {
            Fail("submeshes that do not cover the indices in slot order");
        }
        next += sub.indexCount;
        slot = sub.materialSlot;
    }
    if (next != built.indices.size()) Fail("indices outside every submesh");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(std::getenv("DOGRUN_FUZZ_LOG") != nullptr);
    engine::RegisterAllEngineTypes(engine::data::TypeRegistry::Get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = std::make_shared<engine::data::MemoryFileSource>();
    files->Add("meshes/Fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
    engine::World world;
    engine::data::Content& content = engine::data::Content::Attach(world, files);
    content.SetLogging(std::getenv("DOGRUN_FUZZ_LOG") != nullptr);
    auto mesh = content.Load<engine::MeshAsset>("meshes/Fuzz");
    if (!mesh) return 0;
    CheckBuilt(*mesh.value());
    // The same fields as code could set them, past every designer limit: the builder alone.
    engine::MeshAsset& raw = *mesh.value();
    for (engine::MeshGroup& g : raw.groups) g.count = g.count > 0 ? g.count * 1000 : g.count;
    for (engine::MeshPart& p : raw.parts) p.segments = p.segments * 7 + 1;
    raw.Rebuild();
    CheckBuilt(raw);
    return 0;
}
