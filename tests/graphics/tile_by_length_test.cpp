// TileByLength: a stretched mesh's texture gains repeats with its length, on the renderer's own
// copy of the material, never on the shared asset or a look swapped in for a moment.

#include "engine/graphics/tile_by_length.h"

#include <gtest/gtest.h>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderer.h"

namespace engine {
namespace {

// Builds a body stretched along z and a child visual whose renderer starts on the shared coat
// material, then steps the world and reads the texture scale back. The tiling component takes the
// length from the body, so the tests change the body's scale and need a driver step before the new
// repeats show.
class TileByLengthTest : public ::testing::Test {
protected:
    TileByLengthTest() {
        Log::SetConsoleEnabled(false);
        coat.mainTexture = "patches";
        renderer = visual.AddComponent<MeshRenderer>();
        renderer->sharedMaterials = {&coat};
        tiling = visual.AddComponent<TileByLength>();
        tiling->lengthFrom = &body;
        // x is a fixed repeat count and y is repeats per unit of length: at z scale 3 the result
        // is (2, 0.5 * 3) = (2, 1.5).
        tiling->repeats = {2.0f, 0.5f};
        body.transform().SetLocalScale({1.0f, 1.0f, 3.0f});
    }
    ~TileByLengthTest() override { Log::SetConsoleEnabled(true); }
    glm::vec2 Repeats() const { return renderer->sharedMaterial()->mainTextureScale; }

    World world;
    // The driver is built from the world, so it must be declared after it.
    HeadlessDriver driver{world};
    Material& coat = world.CreateAsset<Material>("materials/Coat");
    Material& ghost = world.CreateAsset<Material>("materials/Ghost");
    GameObject& body = world.CreateObject("Body");
    GameObject& visual = world.CreateObject("Visual", &body);
    MeshRenderer* renderer = nullptr;
    TileByLength* tiling = nullptr;
};

TEST_F(TileByLengthTest, RepeatsGrowWithTheLengthOnTheRenderersOwnCopy) {
    driver.Step();
    ASSERT_TRUE(renderer->OwnsMaterial(*renderer->sharedMaterial())) << "a private copy";
    EXPECT_EQ(Repeats(), glm::vec2(2.0f, 1.5f));
    body.transform().SetLocalScale({1.0f, 1.0f, 24.0f});
    driver.Step();
    // 0.5 * 24 = 12, while x stays at 2.
    EXPECT_EQ(Repeats(), glm::vec2(2.0f, 12.0f)) << "more patches, not bigger ones";
    EXPECT_EQ(coat.mainTextureScale, glm::vec2(1.0f)) << "the shared asset is untouched";
}

TEST_F(TileByLengthTest, ALookSwappedInIsLeftAloneAndTheOwnCopyIsTiledWhenItComesBack) {
    driver.Step();
    // Keeps hold of the private copy, since the renderer is about to point at another material.
    const Ref<Material> own = renderer->sharedMaterial();
    renderer->SetMaterial(&ghost);  // the see-through look after a hit
    body.transform().SetLocalScale({1.0f, 1.0f, 8.0f});
    driver.Step();
    EXPECT_EQ(ghost.mainTextureScale, glm::vec2(1.0f));
    renderer->SetMaterial(own);
    driver.Step();
    // The length changed while the ghost was on, and the returning copy catches up in one step:
    // 0.5 * 8 = 4.
    EXPECT_EQ(Repeats(), glm::vec2(2.0f, 4.0f));
}

}  // namespace
}  // namespace engine
