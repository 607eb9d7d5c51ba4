// Mesh building and CPU skinning on the game's own shapes.
//
//   BuildMesh      a hydrant-sized asset of 6 parts (cylinders, spheres, a torus, a cone)
//                  built from its description (a level load builds each mesh once)
//   SkinBody       the dog's body, a 16 × 8 capsule hanging from two bones, skinned as the
//                  headless renderer does every frame: nanoseconds per vertex and heap
//                  allocations per frame (0 expected after the first)

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/skinned_mesh.h"
#include "tests/support/alloc_counter.h"

namespace {

using engine::MeshPart;
using engine::PrimitiveShape;

// Parts are created with default values and only the differing fields are set, so an unset field,
// such as the scale of part 2, keeps the MeshPart default.
std::vector<MeshPart> Hydrant() {
    std::vector<MeshPart> parts(6);
    parts[0].shape = PrimitiveShape::Cylinder;
    parts[0].scale = {0.6f, 1.0f, 0.6f};
    parts[1].shape = PrimitiveShape::Sphere;
    parts[1].offset = {0.0f, 0.5f, 0.0f};
    parts[1].scale = glm::vec3(0.6f);
    parts[1].materialSlot = 1;
    parts[2].shape = PrimitiveShape::Torus;
    parts[2].offset = {0.0f, -0.3f, 0.0f};
    parts[2].materialSlot = 1;
    parts[3].shape = PrimitiveShape::Cylinder;
    parts[3].rotation = {0.0f, 0.0f, 90.0f};
    parts[3].scale = {0.25f, 1.0f, 0.25f};
    parts[4].shape = PrimitiveShape::Cone;
    parts[4].offset = {0.0f, 0.85f, 0.0f};
    parts[4].scale = glm::vec3(0.2f);
    parts[4].smooth = false;
    parts[5].shape = PrimitiveShape::Capsule;
    parts[5].offset = {0.0f, -0.6f, 0.0f};
    parts[5].scale = {0.8f, 0.1f, 0.8f};
    return parts;
}

// The part list is made once outside the loop, so the timing covers BuildMesh, reading the count
// and freeing the previous result, but not the description.
void BM_BuildMesh_Hydrant(benchmark::State& state) {
    const std::vector<MeshPart> parts = Hydrant();
    std::size_t vertices = 0;
    for (auto _ : state) {
        engine::MeshData m = engine::BuildMesh(parts);
        vertices = m.vertexCount();
        // Marks the result as used, so the optimiser cannot drop the build as dead work.
        benchmark::DoNotOptimize(m.positions.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_BuildMesh_Hydrant)->Unit(benchmark::kMicrosecond);

void BM_SkinBody(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto& mesh = world.CreateAsset<engine::MeshAsset>("meshes/DogBody");
    MeshPart capsule;
    capsule.shape = PrimitiveShape::Capsule;
    // A quarter turn about x carries the part's y axis onto z, the axis along which the two bones
    // are placed below.
    capsule.rotation = {90.0f, 0.0f, 0.0f};
    capsule.scale = {1.0f, 0.5f, 1.0f};
    capsule.segments = 16;
    capsule.rings = 8;
    mesh.parts = {capsule};
    engine::GameObject& body = world.CreateObject("Body");
    body.transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    engine::GameObject& rear = world.CreateObject("RearPoint", &body);
    engine::GameObject& front = world.CreateObject("FrontPoint", &body);
    rear.transform().SetLocalPosition({0.0f, 0.0f, -0.5f});
    front.transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
    auto* skin = body.AddComponent<engine::SkinnedMeshRenderer>();
    skin->mesh = &mesh;
    skin->bones = {&rear, &front};
    // Binding follows the assignment of mesh and bones and the placing of both bones at z = -0.5
    // and 0.5, and precedes the loop that moves the front one.
    skin->Bind();
    (void)skin->SkinnedMesh();  // first call sizes the buffers

    std::size_t allocations = 0;
    float swing = 0.0f;
    for (auto _ : state) {
        // Each iteration gets a new pose, while the sine keeps the front bone's x within -1 to 1;
        // one full swing takes about 628 iterations.
        swing += 0.01f;
        front.transform().SetLocalPosition({std::sin(swing), 0.0f, 0.5f});
        // The two counter readings bracket SkinnedMesh alone, so an allocation made while moving
        // the bone is not counted, though the move itself is timed.
        const std::size_t before = engine::test::AllocationCount();
        const engine::MeshData& bent = skin->SkinnedMesh();
        allocations += engine::test::AllocationCount() - before;
        benchmark::DoNotOptimize(bent.positions.data());
    }
    const double frames = static_cast<double>(state.iterations());
    const auto vertices = static_cast<double>(mesh.mesh().vertexCount());
    state.counters["vertices"] = vertices;
    // An average, so a rare allocation shows as a fraction: 1 in 1000 frames gives 0.001.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // The rate divides vertices by elapsed time and the inversion turns that into seconds per
    // vertex: 1000 frames of 200 vertices in 0.002 s give 1e-8, or 10 ns.
    state.counters["per_vertex"] = benchmark::Counter(
        frames * vertices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The unit applies to the reported times only; per_vertex stays in seconds.
BENCHMARK(BM_SkinBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
