// The spline types from designer data: a path on two of a template's objects and a follower
// naming it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_path.h"

namespace engine {
// Loads a dog template from JSON held in memory, instantiates it and checks that the copy's
// follower lands on a path running through the copy's own objects. The type registry is filled
// before any data is loaded, because the JSON refers to components by type name. The world gets
// its content next, then the template is loaded and a copy is placed away from the origin.
void RegisterSplineTypes(data::TypeRegistry& r);

namespace {

TEST(SplineDesignerData, TemplatePathAndFollowerPointIntoTheCopy) {
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    data::RegisterEngineTypes(registry);
    RegisterSplineTypes(registry);
    Log::SetConsoleEnabled(false);

    auto files = std::make_shared<data::MemoryFileSource>();
    files->Add("templates/Dog.json", R"({"name": "Dog", "children": [
        {"name": "RearPoint", "position": [0, 0, -1]},
        {"name": "FrontPoint", "position": [0, 0, 3]},
        {"name": "Spline", "components": [
            {"type": "SplinePath", "points": ["Dog/RearPoint", "Dog/FrontPoint"], "alpha": 0.5}]},
        {"name": "Food", "components": [
            {"type": "SplineFollower", "path": "Dog/Spline:SplinePath", "percent": 0.25,
             "follow": true}]}]})");

    World world;
    data::Content& content = data::Content::Attach(world, files);
    content.SetLogging(false);
    auto dogTemplate = content.LoadTemplate("templates/Dog");
    ASSERT_TRUE(dogTemplate.ok());
    // The message after << is evaluated only when the check fails, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(content.diagnostics().empty()) << content.diagnostics().front().text;

    // The offset separates copy from template: a follower still bound to the template's points
    // would end at x = 0, not 10.
    GameObject& dog = world.Instantiate(*dogTemplate.value(), {10.0f, 0.0f, 0.0f},
                                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* food = dog.FindChild("Food")->GetComponent<SplineFollower>();
    ASSERT_NE(nullptr, food);
    EXPECT_EQ(0.25f, food->Percent());
    EXPECT_TRUE(food->follow);
    // The world is not stepped here, so Place is called directly.
    food->Place();
    const glm::vec3 p = dog.FindChild("Food")->transform().position();
    EXPECT_NEAR(10.0f, p.x, 1e-5f);
    EXPECT_NEAR(0.0f, p.z, 1e-4f);  // a quarter of the way from z = -1 to z = 3
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
