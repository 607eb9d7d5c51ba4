// Designer data beyond the engine's limits — sizes and scales that would cover millions of
// physics cells, counts that would size memory by the billion — is refused at load, with the
// file and the JSON path, and the fields keep their values.

#include <functional>

#include "data_fixture.h"
#include "engine/engine.h"
#include "engine/graphics/mesh.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_path.h"

namespace data_test {
namespace {

// `n` copies of `element`, as a JSON array.
std::string Repeat(const std::string& element, int n) {
    // Builds the oversized lists as text, so the 65 bursts, 5000 spline points and 257 mesh parts
    // need not be written out. No elements gives "[]".
    std::string text = "[";
    // The separator goes before every element but the first, as JSON allows no trailing comma:
    // "{}" three times becomes "[{}, {}, {}]".
    for (int i = 0; i < n; ++i) text += (i ? ", " : "") + element;
    return text + "]";
}

// Table-driven: every row is loaded into its own world, and the complete error list is compared
// with the row's expected text, including the file, JSON path, allowed range and refused value.
TEST(EngineLimits, EachFieldBeyondItsLimitIsAnErrorAtItsPath) {
    // This test does not use the DataTest fixture, so it registers the engine's types itself; the
    // rows name them by their registered strings, such as "BoxCollider".
    engine::RegisterAllEngineTypes(TypeRegistry::Get());
    const std::string at = "content/templates/T.json: /components/0/";
    struct Case {
        const char* why;
        std::string file;  // templates/T.json, or data/M.json when it is a mesh
        // The complete list in the order reported, not a sample.
        std::vector<std::string> errors;
    };
    // Wraps one component as a whole template. Being the sole element, it has index 0, which the
    // prefix `at` relies on.
    const auto object = [](const std::string& component) {
        return R"({"components": [)" + component + "]}";
    };
    // Both numbers are at their upper limit of 64 and so pass on their own. One such sphere has 65
    // * 65 = 4225 vertices; repeated 1000 times, the highest group count allowed, it makes
    // 4225000, far over 65536. No single field is to blame, so that error's path is just "/".
    const std::string sphere = R"({"shape": "Sphere", "segments": 64, "rings": 64})";
    // The messages print the parsed value rather than the source text: 1e7 comes back as
    // 10000000.0, and arrays lose their spaces. Changing a limit means changing the expected text
    // here too.
    const Case cases[] = {
        {"a box collider of 1e7",
         object(R"({"type": "BoxCollider", "size": [1e7, 1, 1]})"),
         {at + "size: expected numbers from 0 to 100000, got [10000000.0,1,1]"}},
        {"a negative box size",
         object(R"({"type": "BoxCollider", "size": [1, -1, 1]})"),
         {at + "size: expected numbers from 0 to 100000, got [1,-1,1]"}},
        {"a sphere of 1e9",
         object(R"({"type": "SphereCollider", "radius": 1e9})"),
         {at + "radius: expected a number from 0 to 100000, got 1000000000.0"}},
        {"a capsule of 1e9",
         object(R"({"type": "CapsuleCollider", "radius": 1e9, "height": 1e9})"),
         {at + "radius: expected a number from 0 to 100000, got 1000000000.0",
          at + "height: expected a number from 0 to 100000, got 1000000000.0"}},
        {"an object's scale of 1e7",
         R"({"children": [{"name": "Ground", "scale": [1, 1, 1e7]}]})",
         {"content/templates/T.json: /children/0/scale: expected numbers from -10000 to 10000, "
          "got [1,1,10000000.0]"}},
        {"two billion particles",
         object(R"({"type": "ParticleSystem", "maxParticles": 2000000000})"),
         {at + "maxParticles: expected an integer from 0 to 10000, got 2000000000"}},
        {"a burst of two billion",
         object(R"({"type": "ParticleSystem", "bursts": [{"count": 2000000000}]})"),
         {at + "bursts/0/count: expected an integer from 0 to 10000, got 2000000000"}},
        {"too many bursts",
         object(R"({"type": "ParticleSystem", "bursts": )" + Repeat(R"({"count": 1})", 65) + "}"),
         {at + "bursts: expected a list of at most 64 elements, got an array of 65 elements"}},
        {"a billion particles a second",
         object(R"({"type": "ParticleSystem", "rateOverTime": 1e9})"),
         {at + "rateOverTime: expected a number from 0 to 100000, got 1000000000.0"}},
        {"a spline of 5000 points",
         object(R"({"type": "SplinePath", "localPoints": )" + Repeat("[0, 0, 0]", 5000) + "}"),
         {at + "localPoints: expected a list of at most 4096 elements, got an array of 5000 "
               "elements"}},
        {"a mesh group repeated two billion times",
         R"({"type": "MeshAsset", "groups": [{"count": 2000000000, "parts": [{"shape": "Box"}]}]})",
         {"content/data/M.json: /groups/0/count: expected an integer from 1 to 1000, got "
          "2000000000"}},
        {"segments and rings out of range",
         R"({"type": "MeshAsset", "parts": [{"shape": "Torus", "segments": 100000, "rings": 1}]})",
         {"content/data/M.json: /parts/0/segments: expected an integer from 3 to 64, got 100000",
          "content/data/M.json: /parts/0/rings: expected an integer from 2 to 64, got 1"}},
        {"too many parts",
         R"({"type": "MeshAsset", "parts": )" + Repeat("{}", 257) + "}",
         {"content/data/M.json: /parts: expected a list of at most 256 elements, got an array of "
          "257 elements"}},
        {"every count in range, their product not",
         R"({"type": "MeshAsset", "groups": [{"count": 1000, "parts": [)" + sphere + "]}]}",
         {"content/data/M.json: /: the mesh would have 4225000 vertices; a mesh may have at most "
          "65536"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto files = std::make_shared<MemoryFileSource>();
        // The kind is told from the JSON text itself, so a template row must not contain the word
        // "MeshAsset" anywhere.
        const bool mesh = c.file.find("MeshAsset") != std::string::npos;
        files->Add(mesh ? "data/M.json" : "templates/T.json", c.file);
        // A new world and Content for each row keep one row's errors out of the next row's list.
        engine::World world;
        Content& content = Content::Attach(world, files);
        content.SetLogging(false);
        // The load results are dropped on purpose, since this test judges the diagnostics alone.
        if (mesh) {
            (void)content.LoadAsset("data/M");
        } else {
            (void)content.LoadTemplate("templates/T");
        }
        // Order and number both count: the capsule row expects radius before height, and an extra
        // error would fail the row.
        EXPECT_EQ(content.errors(), c.errors);
        EXPECT_TRUE(content.warnings().empty());
    }
}

// Looks at what a load leaves behind after refusing values: the template still arrives, with the
// refused fields unchanged.
TEST(EngineLimits, RefusedValuesLeaveTheFieldsAtTheirDefaults) {
    engine::RegisterAllEngineTypes(TypeRegistry::Get());
    auto files = std::make_shared<MemoryFileSource>();
    // One refused value sits on the object itself and one in each of two components, covering both
    // places.
    files->Add("templates/T.json", R"({"scale": [1e7, 1, 1], "components": [
        {"type": "BoxCollider", "size": [1e7, 1, 1]},
        {"type": "ParticleSystem", "maxParticles": 2000000000}]})");
    engine::World world;
    Content& content = Content::Attach(world, files);
    content.SetLogging(false);
    auto t = content.LoadTemplate("templates/T");
    // Refused fields do not fail the whole load. This must be an ASSERT, because the lines below
    // use the value.
    ASSERT_TRUE(t.ok());
    // A value clamped to the limit instead of refused would show here as x = 10000.
    EXPECT_EQ(t.value()->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(t.value()->GetComponent<engine::BoxCollider>()->size(), glm::vec3(1.0f));
    // Compares with a newly built ParticleSystem, so the test holds whatever the default is.
    EXPECT_EQ(t.value()->GetComponent<engine::ParticleSystem>()->maxParticles,
              engine::ParticleSystem().maxParticles);
}

}  // namespace
}  // namespace data_test
