// The graphics models' designer names: fields read from designer JSON by name, and the
// operations response lists bind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "engine/graphics/graphics_settings.h"
#include "engine/graphics/light.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/graphics/sky.h"
#include "tests/support/engine_world.h"

namespace engine {
// Finds graphics classes in the shared type registry by their designer names, then either reads
// JSON into a live object or runs one of its operations. The fixture registers the engine types
// and the graphics types before each test, and the tests reach the registry through its two
// helpers, Read and Call. Reading works on an untyped pointer, so the class name given has to
// match the object exactly. The results are then checked on the C++ members themselves, which
// shows that a name leads to the right field.
void RegisterGraphicsTypes(data::TypeRegistry& r);

namespace {

class GraphicsRegisterTest : public ::testing::Test {
protected:
    // The registry is shared by the whole process and this runs for each test, so registering the
    // same types again has to be harmless.
    GraphicsRegisterTest() {
        Log::SetConsoleEnabled(false);
        data::RegisterEngineTypes(registry);
        RegisterGraphicsTypes(registry);
    }
    ~GraphicsRegisterTest() override { Log::SetConsoleEnabled(true); }

    /// Reads `json` into `self` (a `className`) as a content file would; the problems.
    std::vector<std::string> Read(const char* className, const char* json, void* self) {
        // The context's callback adds to this list while the fields are read, so the list has to
        // outlive the context.
        std::vector<std::string> problems;
        data::LoadContext context("test.json",
                                  [&](const data::Diagnostic& d) { problems.push_back(d.text); });
        const data::ClassInfo* info = registry.FindClass(className);
        // An unknown class comes back as a problem, so the caller's comparison with an empty list
        // fails and names it.
        if (!info) return {std::string("no class ") + className};
        data::ReadFields(*info, nlohmann::json::parse(json), self, context, {"type"});
        return problems;
    }
    void Call(const char* className, const char* operation, Handled& target) {
        const data::ClassInfo* info = registry.FindClass(className);
        // An unknown class and an unknown operation both end as a null operation, which the
        // assertion below reports by name.
        const data::OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
        ASSERT_NE(op, nullptr) << className << "." << operation;
        // The operations called here need no argument, so null is passed for it.
        op->call(target, nullptr);
    }

    data::TypeRegistry& registry = data::TypeRegistry::Get();
    engine::test::EngineWorld world;
};

TEST_F(GraphicsRegisterTest, EveryFieldReadsByName) {
    Material& road = world.CreateAsset<Material>("materials/Road");
    MeshAsset& fence = world.CreateAsset<MeshAsset>("meshes/Fence");
    SkyMaterial& sky = world.CreateAsset<SkyMaterial>("materials/SkyMint");
    GameObject& o = world.CreateObject("Thing");
    o.SetActive(false);  // nothing runs while the fields are read
    auto* filter = o.AddComponent<MeshFilter>();
    auto* renderer = o.AddComponent<MeshRenderer>();
    auto* skinned = o.AddComponent<SkinnedMeshRenderer>();
    auto* light = o.AddComponent<Light>();
    auto* sceneSky = o.AddComponent<SceneSky>();
    struct Row {
        const char* className;
        const char* json;
        // Each pointer is converted from the object's own class. One converted from a base class
        // could hold a different address, and the fields would be written to the wrong place.
        void* self;
    };
    const Row rows[] = {
        {"Material",
         R"({"color": "#F4EDE4", "mainTexture": "stripes", "mainTextureOffset": [0, 0.5],
             "mainTextureScale": [1, 20], "transparent": true, "shading": "Smooth",
             "emission": [0.1, 0.1, 0.1]})",
         &road},
        {"MeshAsset",
         R"({"parts": [{"shape": "Cylinder", "offset": [0, 1, 0], "rotation": [0, 0, 90],
                        "scale": [0.2, 3, 0.2], "materialSlot": 1, "smooth": false,
                        "segments": 8, "rings": 4, "thickness": 0.1, "length": 2}],
             "groups": [{"name": "posts", "offset": [0, 0.5, 0], "rotation": [0, 0, 0],
                         "scale": [1, 1, 1], "count": 4, "step": [0, 0, 2],
                         "parts": [{"shape": "Box", "scale": [0.2, 1, 0.2]}]}]})",
         &fence},
        {"SkyMaterial",
         R"({"horizonColor": "#D8F5E4", "middleColor": "#A8E6CF", "zenithColor": "#5FB38F",
             "middleHeight": 0.3,
             "gradient": {"colorKeys": [{"time": 0, "color": "#FFFFFF"}]}})",
         &sky},
        {"MeshFilter", R"({"mesh": null})", filter},
        {"MeshRenderer", R"({"sharedMaterials": [null, null]})", renderer},
        {"SkinnedMeshRenderer",
         R"({"sharedMaterials": [], "mesh": null, "bones": [], "binding": "Manual"})", skinned},
        {"Light", R"({"lightType": "Ambient", "color": "#FFF4E0", "intensity": 0.6})", light},
        {"SceneSky", R"({"skyMaterial": null, "setFog": true, "fogStart": 20, "fogEnd": 80})",
         sceneSky},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        // Comparing with an empty list, and not just checking its size, prints the text of any
        // problem.
        EXPECT_EQ(Read(row.className, row.json, row.self), std::vector<std::string>{});
    }
    EXPECT_EQ(road.shading, MaterialShading::Smooth);
    EXPECT_EQ(road.mainTextureScale, glm::vec2(1.0f, 20.0f));
    ASSERT_EQ(fence.groups.size(), 1u);
    EXPECT_EQ(fence.groups[0].count, 4);
    EXPECT_EQ(fence.parts.at(0).shape, PrimitiveShape::Cylinder);
    // This is the first call for the mesh, so it is built from the fields just read. The cylinder
    // asks for slot 1, and the posts' box names no slot and gets 0.
    EXPECT_EQ(fence.mesh().submeshes.size(), 2u) << "slot 0 posts, slot 1 rail";
    EXPECT_EQ(sky.middleHeight, 0.3f);
    // Null entries keep their place in the list, so two nulls give a size of two and the slots
    // after an empty one do not shift.
    EXPECT_EQ(renderer->sharedMaterials.size(), 2u);
    EXPECT_EQ(skinned->binding, SkinBinding::Manual);
    // The JSON key is "lightType" but the member it fills is called type.
    EXPECT_EQ(light->type, LightType::Ambient);
    EXPECT_EQ(sceneSky->fogEnd, 80.0f);
}

TEST_F(GraphicsRegisterTest, OperationsRunByName) {
    SkyMaterial& sunset = world.CreateAsset<SkyMaterial>("materials/SkyPeach");
    GameObject& o = world.CreateObject("Level");
    // With the object inactive, nothing is applied by its activation, so the sky seen below can
    // only come from the operation.
    o.SetActive(false);
    auto* sceneSky = o.AddComponent<SceneSky>();
    sceneSky->skyMaterial = &sunset;
    auto* skinned = o.AddComponent<SkinnedMeshRenderer>();
    Call("SceneSky", "Apply", *sceneSky);
    EXPECT_EQ(GraphicsSettings::Of(world).skyMaterial, &sunset);
    Call("SkinnedMeshRenderer", "Bind", *skinned);
    // Binding succeeds even though this component was given no mesh and no bones.
    EXPECT_TRUE(skinned->bound());
}

}  // namespace
}  // namespace engine
