// Objects that fade out of the main camera's way: the triangle-box test behind it, and the
// fade itself: which objects fade, how fast, with which materials, and how they come back.

#include <functional>
#include <string>
#include <vector>

#include "engine/camera/camera_fade.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "tests/camera/camera_fixture.h"

namespace engine::test {
namespace {

TEST(CameraFadeGeometry, TriangleMeetsBoxOnlyWhereTheyShareAPoint) {
    // The triangle from a camera at (0, 10, -10) to a subject segment from (0, 0, 0) to
    // (0, 0, 10), and unit boxes (half extents 0.5) at various places.
    const glm::vec3 eye(0.0f, 10.0f, -10.0f), a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 10.0f);
    const glm::vec3 unit(0.5f);
    struct Row {
        const char* why;
        glm::vec3 centre;
        glm::vec3 half;
        bool meets;
    };
    const Row rows[] = {
        {"between two sight lines, halfway to the subject", {0.0f, 5.0f, -2.5f}, unit, true},
        {"around the subject itself", {0.0f, 0.0f, 5.0f}, unit, true},
        {"a wide roof above the subject, crossed by every sight line",
         {0.0f, 3.0f, 5.0f},
         {5.0f, 0.1f, 6.0f},
         true},
        {"beside the triangle's plane", {2.0f, 5.0f, 0.0f}, unit, false},
        {"beyond the subject's far end", {0.0f, 0.0f, 12.0f}, unit, false},
        {"behind the camera", {0.0f, 12.0f, -12.0f}, unit, false},
        {"above the far sight line, clear of it", {0.0f, 6.0f, 6.0f}, unit, false},
        {"reaching into the plane from the side", {0.4f, 5.0f, -2.5f}, unit, true},
        {"a box holding the whole triangle", {0.0f, 0.0f, 0.0f}, glm::vec3(50.0f), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(CameraFade::TriangleMeetsBox(eye, a, b, row.centre, row.half), row.meets);
    }
    // A subject that is a single point: the triangle is the sight line alone.
    EXPECT_TRUE(CameraFade::TriangleMeetsBox(eye, a, a, {0.0f, 5.0f, -5.0f}, unit));
    EXPECT_FALSE(CameraFade::TriangleMeetsBox(eye, a, a, {0.0f, 1.0f, 5.0f}, unit))
        << "where a longer subject would be is not in this one's way";
}

// A main camera filming a dog from (0, 10, -11) behind its head: the follow target is the head
// at (0, 1, 0), the extent target the tail at (0, 1, -10). Unit boxes with a material of alpha
// 0.8 stand in the way or not.
class CameraFadeTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        brain->blendTime = 0.0f;
        head = &world.CreateObject("Head");
        head->transform().SetPosition({0.0f, 1.0f, 0.0f});
        tail = &world.CreateObject("Tail");
        tail->transform().SetPosition({0.0f, 1.0f, -10.0f});
        chase = AddCamera("Chase", {});
        chase->follow = head;
        chase->followOffset = {0.0f, 9.0f, -11.0f};
        chase->lookAt = head;
        chase->extentTarget = tail;
        box.parts.push_back(MeshPart{});  // a unit box
        wood.color = Color(0.6f, 0.4f, 0.2f, 0.8f);
    }

    CameraFade* AddWall(const std::string& name, glm::vec3 at) {
        GameObject& wall = world.CreateObject(name);
        wall.transform().SetPosition(at);
        wall.AddComponent<MeshFilter>()->mesh = &box;
        wall.AddComponent<MeshRenderer>()->sharedMaterials = {&wood};
        auto* fade = wall.AddComponent<CameraFade>();
        fade->fadedAlpha = 0.25f;
        fade->fadeTime = 0.2f;  // 12 frames
        return fade;
    }
    static MeshRenderer* RendererOf(CameraFade* fade) {
        return fade->gameObject().GetComponent<MeshRenderer>();
    }

    MeshAsset& box = world.CreateAsset<MeshAsset>("meshes/Box");
    Material& wood = world.CreateAsset<Material>("materials/Wood");
    GameObject* head = nullptr;
    GameObject* tail = nullptr;
    VirtualCamera* chase = nullptr;
};

TEST_F(CameraFadeTest, WhatStandsBetweenTheCameraAndTheWholeSubjectFadesLinearly) {
    CameraFade* overTail = AddWall("Over the tail", {0.0f, 3.0f, -8.0f});
    CameraFade* beside = AddWall("Beside", {4.0f, 1.0f, -5.0f});
    CameraFade* ahead = AddWall("Ahead", {0.0f, 3.0f, 6.0f});
    RendererOf(overTail)->SetEnabled(false);  // hidden until reached: it fades all the same

    Step();
    EXPECT_TRUE(overTail->inTheWay());
    EXPECT_FALSE(beside->inTheWay());
    EXPECT_FALSE(ahead->inTheWay());
    EXPECT_FLOAT_EQ(overTail->alpha(), 1.0f - 0.75f / 12.0f);
    for (int frame = 2; frame <= 12; ++frame) Step();
    EXPECT_FLOAT_EQ(overTail->alpha(), 0.25f) << "fully faded after fadeTime";
    Step(5);
    EXPECT_FLOAT_EQ(overTail->alpha(), 0.25f) << "and stays there";

    // Faded: a transparent copy of its material, at the original's alpha times the level.
    const Material* drawn = RendererOf(overTail)->sharedMaterial().Get();
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn, &wood);
    EXPECT_TRUE(drawn->transparent);
    EXPECT_FLOAT_EQ(drawn->color.a, 0.8f * 0.25f);
    EXPECT_EQ(drawn->color.r, wood.color.r);
    EXPECT_FALSE(wood.transparent) << "the shared material is untouched";
    EXPECT_FLOAT_EQ(wood.color.a, 0.8f);
    for (CameraFade* clear : {beside, ahead}) {
        EXPECT_FLOAT_EQ(clear->alpha(), 1.0f);
        EXPECT_EQ(RendererOf(clear)->sharedMaterial().Get(), &wood) << "never copied";
    }

    // The dog runs on past it: it comes back over the same time, to its own material.
    head->transform().SetPosition({0.0f, 1.0f, 12.0f});
    tail->transform().SetPosition({0.0f, 1.0f, 2.0f});
    Step(6);
    EXPECT_FALSE(overTail->inTheWay());
    EXPECT_FLOAT_EQ(overTail->alpha(), 0.25f + 0.75f * 6.0f / 12.0f);
    Step(6);
    EXPECT_FLOAT_EQ(overTail->alpha(), 1.0f);
    EXPECT_EQ(RendererOf(overTail)->sharedMaterial().Get(), &wood);
    EXPECT_TRUE(ahead->inTheWay()) << "now between the camera and the dog";
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CameraFadeTest, WithoutASubjectNothingIsInTheWay) {
    CameraFade* wall = AddWall("Wall", {0.0f, 3.0f, -5.0f});
    Step(12);
    ASSERT_FLOAT_EQ(wall->alpha(), 0.25f);
    struct Row {
        const char* why;
        std::function<void()> act;
    };
    const std::vector<Row> rows = {
        {"the follow target cleared", [&] { chase->ClearFollow(); }},
        {"no live camera", [&] { chase->gameObject().SetActive(false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        chase->follow = head;
        chase->gameObject().SetActive(true);
        Step(12);
        ASSERT_FLOAT_EQ(wall->alpha(), 0.25f);
        row.act();
        Step(12);
        EXPECT_FLOAT_EQ(wall->alpha(), 1.0f);
        EXPECT_EQ(RendererOf(wall)->sharedMaterial().Get(), &wood);
    }
}

TEST_F(CameraFadeTest, SwitchedOffItPutsTheOwnMaterialsBackAtOnceAndReusesItsCopies) {
    CameraFade* wall = AddWall("Wall", {0.0f, 3.0f, -5.0f});
    wall->fadeTime = 0.0f;  // switches at once
    Step();
    const Material* copy = RendererOf(wall)->sharedMaterial().Get();
    EXPECT_FLOAT_EQ(wall->alpha(), 0.25f);
    EXPECT_NE(copy, &wood);
    wall->SetEnabled(false);
    EXPECT_EQ(RendererOf(wall)->sharedMaterial().Get(), &wood);
    EXPECT_FLOAT_EQ(wall->alpha(), 1.0f);
    wall->SetEnabled(true);
    Step();
    EXPECT_EQ(RendererOf(wall)->sharedMaterial().Get(), copy) << "one set of copies";
    EXPECT_EQ(RendererOf(wall)->privateMaterialCount(), 1u);
}

}  // namespace
}  // namespace engine::test
