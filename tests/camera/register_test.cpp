// The cameras' designer names: fields read from designer JSON by name.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "tests/camera/camera_fixture.h"

namespace engine {
// Checks that camera settings written as JSON reach the C++ members through the type registry. The
// types are registered first, because the lookups by class name depend on it; each row's JSON is
// then read into a live component, and the members are compared afterwards. Last, an operation is
// found by name and called on the same camera.
void RegisterCameraTypes(data::TypeRegistry& r);
}

namespace engine::test {
namespace {

TEST_F(CameraTest, DesignerFieldsReadByName) {
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    RegisterCameraTypes(registry);
    VirtualCamera* camera = AddCamera("Chase", {});
    struct Row {
        const char* className;
        const char* json;
        // Untyped, so it must point to an object of the class named in the same row.
        void* self;
    };
    const std::vector<Row> rows = {
        {"VirtualCamera",
         R"({"followOffset": [0, 9, -11], "damping": [0.3, 0.2, 0], "lookAtOffset": [0, 0, 6],
             "fieldOfView": 55, "extentBase": 3.35, "followOffsetPerUnit": [0, 0.8, -1.25],
             "lookAtOffsetPerUnit": [0, 0, -0.4], "extentDamping": 1.0})",
         camera},
        {"CameraBrain", R"({"blendTime": 0.75, "nearPlane": 0.5, "farPlane": 400})", brain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        // Fresh for each row, so a reported problem shows up under the class that caused it.
        std::vector<std::string> problems;
        data::LoadContext context("scenes/test.json",
                                  [&](const data::Diagnostic& d) { problems.push_back(d.text); });
        const data::ClassInfo* info = registry.FindClass(row.className);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(data::ReadFields(*info, nlohmann::json::parse(row.json), row.self, context));
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
    EXPECT_EQ(camera->followOffset, glm::vec3(0, 9, -11));
    EXPECT_EQ(camera->damping, glm::vec3(0.3f, 0.2f, 0));
    EXPECT_EQ(camera->fieldOfView, 55.0f);
    EXPECT_EQ(camera->extentBase, 3.35f);
    EXPECT_EQ(camera->followOffsetPerUnit, glm::vec3(0, 0.8f, -1.25f));
    EXPECT_EQ(camera->lookAtOffsetPerUnit, glm::vec3(0, 0, -0.4f));
    EXPECT_EQ(camera->extentDamping, 1.0f);
    EXPECT_EQ(brain->blendTime, 0.75f);
    EXPECT_EQ(brain->farPlane, 400.0f);

    const data::ClassInfo* info = registry.FindClass("VirtualCamera");
    ASSERT_NE(info, nullptr);
    const data::OperationInfo* clear = info->FindOperation("ClearFollow");
    ASSERT_NE(clear, nullptr);
    // Gives the camera a target first; without one the final check would pass even if the
    // operation did nothing.
    camera->follow = &brain->gameObject();
    clear->call(*camera, nullptr);
    EXPECT_FALSE(camera->follow);
}

}  // namespace
}  // namespace engine::test
