// Shared materials and a renderer's private copies.

#include "engine/graphics/renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/material.h"
#include "engine/graphics/skinned_mesh.h"

namespace engine {
namespace {

using MaterialList = std::vector<Ref<Material>>;

// Exercises the two ways a renderer exposes its materials: sharedMaterials lists assets that
// several renderers may use, while reading materials() or material() swaps private copies into
// that list. Two renderers start from the same two assets, so a change that leaked out of one
// renderer's copy would show in the asset or in the other renderer. The tests then follow the
// copies through list replacement, destruction of the renderer and instantiation from a template.
// Identity is checked by address and looks by colour or texture offset, because a fresh copy looks
// just like its original.
const Color kBody = Color::FromHex(0xD9914A);
const Color kWhite = Color::FromHex(0xFFF4E6);
const Color kRed = Color::FromHex(0xE8413C);

/// Two shared materials, a transparent look, and two renderers that list the shared ones.
class MaterialTest : public ::testing::Test {
protected:
    MaterialTest() {
        Log::SetConsoleEnabled(false);
        body.color = kBody;
        white.color = kWhite;
        ghost.color = kBody.WithAlpha(0.35f);
        ghost.transparent = true;
        dog = world.CreateObject("Dog").AddComponent<SkinnedMeshRenderer>();
        dog->sharedMaterials = {&body, &white};
        other = world.CreateObject("Other").AddComponent<MeshRenderer>();
        other->sharedMaterials = {&body, &white};
    }
    ~MaterialTest() override { Log::SetConsoleEnabled(true); }

    // Declared first, since the driver and the material references below are initialised from it
    // in declaration order.
    World world;
    HeadlessDriver driver{world};
    Material& body = world.CreateAsset<Material>("materials/DogBody");
    Material& white = world.CreateAsset<Material>("materials/DogWhite");
    Material& ghost = world.CreateAsset<Material>("materials/DogBodyTransparent");
    SkinnedMeshRenderer* dog = nullptr;
    MeshRenderer* other = nullptr;
};

TEST_F(MaterialTest, ReadingMaterialsMakesPrivateCopiesOnce) {
    // Read before materials() is called: sharedMaterial() gives the first entry without copying,
    // so the list still holds the asset itself.
    EXPECT_EQ(dog->sharedMaterial(), &body);
    const MaterialList own = dog->materials();
    ASSERT_EQ(own.size(), 2u);
    for (std::size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(i);
        const Material* m = own[i].Get();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(dog->OwnsMaterial(*m));
        EXPECT_EQ(m->original(), i == 0 ? &body : &white);
        EXPECT_EQ(m->color, i == 0 ? kBody : kWhite) << "a copy looks like its original";
    }
    EXPECT_EQ(dog->sharedMaterials, own) << "the copies take the shared ones' places";

    EXPECT_EQ(dog->materials(), own) << "a second read gives the same copies";
    EXPECT_EQ(dog->material(), own[0]);
    // Three reads have happened by now, two of the list and one of its first entry, yet there is
    // one copy for each of the two slots.
    EXPECT_EQ(dog->privateMaterialCount(), 2u);
}

TEST_F(MaterialTest, ChangingACopyLeavesTheSharedAssetAlone) {
    Material* mine = dog->material().Get();
    ASSERT_NE(mine, nullptr);
    mine->color = kRed;
    mine->mainTextureOffset = {0.0f, 0.5f};
    EXPECT_EQ(body.color, kBody);
    EXPECT_EQ(body.mainTextureOffset, glm::vec2(0.0f));
    EXPECT_EQ(other->sharedMaterial(), &body) << "other renderers keep the shared material";

    // The other direction: the copy took its values when it was made and does not look them up in
    // the asset afterwards.
    body.color = kWhite;
    EXPECT_EQ(mine->color, kRed) << "nor does the asset reach the copy";
}

TEST_F(MaterialTest, SetMaterialsReplacesTheWholeList) {
    // The blink: the renderer's own list and a transparent look, swapped back and forth.
    const MaterialList own = dog->materials();
    MaterialList transparent = own;
    // Only slot 0 changes. Slot 1 keeps the renderer's own copy, so the swapped list mixes a
    // shared asset with a private material.
    transparent[0] = &ghost;

    dog->SetMaterials(transparent);
    EXPECT_EQ(dog->sharedMaterials, transparent);
    EXPECT_EQ(dog->sharedMaterial(), &ghost);
    ASSERT_TRUE(own[0]) << "copies out of the list stay alive with their renderer";

    dog->SetMaterials(own);
    EXPECT_EQ(dog->sharedMaterials, own);
    EXPECT_EQ(dog->materials(), own);
    EXPECT_EQ(dog->privateMaterialCount(), 2u) << "its own copies are not copied again";

    // Goes from two entries to one, so a replacement that only overwrote the leading slots would
    // leave the old slot 1 behind.
    dog->SetSharedMaterials({&ghost});
    EXPECT_EQ(dog->sharedMaterials, MaterialList{&ghost}) << "shorter lists replace too";
    const MaterialList again = dog->materials();
    EXPECT_NE(again[0], &ghost) << "a shared entry is copied on the next read";
    // The first two copies still count although neither is listed any more, and the copy of ghost
    // makes three.
    EXPECT_EQ(dog->privateMaterialCount(), 3u);
}

TEST_F(MaterialTest, AnOwnCopyForOneSlot) {
    // A scrolling texture on one object only: copy the shared material, use the copy.
    Material* copy = other->CreateMaterialCopy(body).Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(other->sharedMaterial(), &body) << "creating a copy does not list it";
    // SetMaterial touches slot 0 alone, which is why white is still expected in slot 1 below.
    other->SetMaterial(copy);
    copy->mainTextureOffset.y += 0.25f;
    EXPECT_EQ(other->sharedMaterials, (MaterialList{copy, &white}));
    EXPECT_EQ(body.mainTextureOffset, glm::vec2(0.0f));

    auto* empty = world.CreateObject("Empty").AddComponent<MeshRenderer>();
    empty->SetMaterial(&body);
    EXPECT_EQ(empty->sharedMaterials, MaterialList{&body}) << "an empty list grows a slot";
    // The list is now body and an empty reference. Reading it has to copy the first and pass over
    // the second.
    empty->sharedMaterials.push_back(nullptr);
    EXPECT_FALSE(empty->materials()[1]) << "an empty slot stays empty";
}

TEST_F(MaterialTest, CopiesGoWithTheirRenderer) {
    const MaterialList own = dog->materials();
    world.Destroy(dog->gameObject());
    // The references are tested only after a step, once the requested destruction has been carried
    // out.
    driver.Step();
    EXPECT_FALSE(own[0]);
    EXPECT_FALSE(own[1]);
    EXPECT_EQ(body.color, kBody);
    EXPECT_EQ(other->sharedMaterial(), &body);
}

TEST_F(MaterialTest, AnInstantiatedRendererGetsCopiesOfItsOwn) {
    GameObject& original = world.CreateTemplate("Piece");
    auto* renderer = original.AddComponent<MeshRenderer>();
    renderer->sharedMaterials = {&body, &white};
    Material* mine = renderer->materials()[0].Get();
    ASSERT_NE(mine, nullptr);
    mine->color = kRed;
    // The copy of white made by materials() above leaves the list here but still belongs to the
    // renderer, so the template owns two private materials while listing one.
    renderer->SetMaterials({mine, &white});  // slot 1 shared again

    // The second copy refills the first one's objects: it must start over just the same.
    Ref<Material> earlier;
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life == 0 ? "a new copy" : "a refilled copy");
        auto* copy = world.Instantiate(original).GetComponent<MeshRenderer>();
        ASSERT_NE(copy, nullptr);
        // In the second pass the objects kept from the first life must have been taken for this
        // copy, so none is left over.
        EXPECT_EQ(world.keptCopyCount(), 0u);
        // Empty in the first pass, so this holds trivially there. In the second it refers to a
        // material of the destroyed copy.
        EXPECT_FALSE(earlier) << "the earlier life's private copies are gone";
        Material* theirs = copy->sharedMaterials[0].Get();
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(theirs, mine);
        EXPECT_TRUE(copy->OwnsMaterial(*theirs));
        EXPECT_EQ(copy->privateMaterialCount(), 2u) << "one for each of the original's own";
        EXPECT_EQ(theirs->color, kRed);
        EXPECT_EQ(copy->sharedMaterials[1], &white) << "shared entries stay shared";
        // Besides showing that the template's copy is untouched, this leaves a wrong colour behind
        // for the second pass, where red is expected again.
        theirs->color = kWhite;
        EXPECT_EQ(mine->color, kRed);
        // Reading the list copies white too and raises this life's count to three, so the two
        // expected in the next pass shows that the extra copy was dropped.
        earlier = copy->materials()[1];  // a private copy of slot 1 as well
        world.Destroy(copy->gameObject());
        driver.Step();
    }
}

}  // namespace
}  // namespace engine
