// The shipped game scene's cameras, loaded from the content folder, on the screens of phones
// (9:16, 9:19.5) and tablets (3:4): at the longest body the shipped levels allow, the whole
// dog and the track ahead stay in view and clear of the top bar while it steers; the framing
// eases as the body grows and shrinks; tunnel pieces between the camera and the dog fade; at
// the finish the running dog is hidden, the blend to the end camera is eased, and the tower
// top and the risen figure stay under the top bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_fade.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/platform/folder_source.h"
#include "engine/ui/ui_rect.h"
#include "game/body/dog_parts.h"
#include "game/hazards/damage_settings.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/tower_markers.h"
#include "game/register.h"
#include "template/managers/level_manager.h"
#include "template/register.h"
#include "template/scriptable/level.h"
#include "tests/game/ui/shipped_game_scene.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace game_camera_test {
namespace {

struct Screen {
    int height;  // logical pixels; the width is always 1080
    const char* name;
};
void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.name;
}
const Screen kScreens[] = {{1920, "phone 9:16"}, {2340, "tall phone 9:19.5"}, {1440, "tablet 3:4"}};

/// The world corners of a renderer's mesh bounds (rest bounds for a skinned mesh).
std::vector<glm::vec3> Corners(const engine::Renderer& renderer) {
    const engine::MeshData* mesh = nullptr;
    if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(&renderer)) {
        if (const engine::MeshAsset* asset = skinned->mesh.Get()) mesh = &asset->mesh();
    } else if (const auto* plain = dynamic_cast<const engine::MeshRenderer*>(&renderer)) {
        mesh = plain->meshData();
    }
    std::vector<glm::vec3> corners;
    if (!mesh) return corners;
    const glm::mat4 m = renderer.gameObject().transform().LocalToWorld();
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                              (i & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                              (i & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
        corners.emplace_back(m * glm::vec4(local, 1.0f));
    }
    return corners;
}

/// Every renderer of an object and its children.
std::vector<engine::Renderer*> Renderers(engine::GameObject& object) {
    std::vector<engine::Renderer*> out;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) out.push_back(r);
        }
        for (const auto& child : o.children()) walk(*child);
    };
    walk(object);
    return out;
}

class GameSceneCameraTest : public ShippedGameScene<::testing::TestWithParam<Screen>> {
protected:
    /// The most bones any shipped level lays on its track: the longest body a run can reach.
    int MostBonesOfAnyLevel() {
        int most = 0;
        std::function<int(const engine::GameObject&)> bones = [&](const engine::GameObject& o) {
            int n = o.CompareTag("Bone") ? 1 : 0;
            for (const auto& child : o.children()) n += bones(*child);
            return n;
        };
        const auto levels = content->LoadAll<Quorrin::Scriptable::Level>("Levels");
        EXPECT_GE(levels.size(), 12u);
        for (const auto* level : levels) {
            if (const engine::GameObject* t = level->levelTemplate.Get())
                most = std::max(most, bones(*t));
        }
        return most;
    }

    /// The screen's shape, the round's start, and the level taken away (only the dog, the
    /// cameras and the finish rig stay, so no contact changes the body under test); then the
    /// first press starts the run.
    void StartRun(const Screen& screen) {
        driver->SetScreen(1080, screen.height);
        driver->Step(4);
        // An empty road: the level's sections go, its track (and the tower on it) stays.
        if (auto* levels = Quorrin::Managers::LevelManager::Instance()) {
            if (engine::GameObject* level = levels->CreatedLevelObject()) {
                for (const auto& section : level->children()) {
                    if (section->name() != "Track") world->Destroy(*section);
                }
            }
        }
        driver->Step();
        driver->PointerDown({540.0f, 600.0f});
        driver->Step();
        brain = engine::CameraBrain::Main(*world);
        ASSERT_NE(brain, nullptr);
        damage = Must("Player/Body").GetComponent<DamageSettings>();
        parts = Must("Player").GetComponent<DogParts>();
        ASSERT_NE(damage, nullptr);
        ASSERT_NE(parts, nullptr);
    }

    /// Screen y (logical pixels from the bottom) under which the top bar's pieces begin.
    float TopBarBottom() const {
        float bottom = static_cast<float>(world->screenSize().y);
        for (const char* piece :
             {"Canvas/Level Label", "Canvas/Progress", "Canvas/Hearts", "Canvas/Pause"}) {
            bottom = std::min(bottom, Must(piece).GetComponent<engine::UIRect>()->rect().min.y);
        }
        return bottom;
    }

    /// Fails for every point not on screen, or above `top`.
    void ExpectOnScreen(const std::vector<glm::vec3>& points, float top, const std::string& what) {
        const glm::vec2 size = world->screenSize();
        for (const glm::vec3& p : points) {
            const glm::vec3 s = brain->WorldToScreen(p);
            if (s.z > brain->nearPlane && s.x >= 0.0f && s.x <= size.x && s.y >= 0.0f && s.y <= top)
                continue;
            ADD_FAILURE() << what << ": (" << p.x << ", " << p.y << ", " << p.z << ") at screen ("
                          << s.x << ", " << s.y << ", depth " << s.z << "), screen " << size.x
                          << " x " << size.y << ", allowed up to y " << top;
            return;
        }
    }

    engine::CameraBrain* brain = nullptr;
    DamageSettings* damage = nullptr;
    DogParts* parts = nullptr;
};

// The longest body, steered from one side of the track to the other and back: the dog's head,
// rear, tail and legs, and the track 20 units ahead of its head, are all on screen and clear
// of the top bar in every frame, once the framing has caught up with the growth.
TEST_P(GameSceneCameraTest, TheWholeDogAndTheTrackAheadStayInViewAtTheLongestBody) {
    const Screen& screen = GetParam();
    const int bones = MostBonesOfAnyLevel();
    ASSERT_GE(bones, 10) << "the shipped levels lay bone lines";
    StartRun(screen);
    damage->boneCount = bones;
    parts->DogGrowth();
    driver->Step(90);  // the growth and the framing's ease (1 % left after its lag)
    ASSERT_FLOAT_EQ(Must("Player/Body").transform().localScale().z, parts->startScaleZ + bones);

    std::vector<engine::Renderer*> ends = Renderers(Must("Player/Head"));
    for (engine::Renderer* r : Renderers(Must("Player/Butt"))) ends.push_back(r);
    ASSERT_GE(ends.size(), 6u) << "head, butt and four legs";
    const float top = TopBarBottom();
    // A full sweep of the thumb each way, two seconds each: the rigs part and the body bends.
    for (int frame = 0; frame < 240; ++frame) {
        const float x = 540.0f + 420.0f * std::sin(static_cast<float>(frame) / 120.0f * 6.2831853f);
        driver->PointerMove({x, 600.0f});
        driver->Step();
        SCOPED_TRACE(std::string(screen.name) + ", frame " + std::to_string(frame));
        for (engine::Renderer* r : ends) ExpectOnScreen(Corners(*r), top, r->gameObject().name());
        const glm::vec3 head = Must("Player/Head").transform().position();
        ExpectOnScreen({{head.x, 0.0f, head.z + 20.0f}}, top, "the track 20 ahead of the head");
        if (HasFailure()) break;
    }
}

// The framing changes smoothly: bones one after another up to the longest body, then an
// obstacle's hit that shrinks it to the start in half a second. The camera's place relative
// to the head moves by small steps with no jump in its speed (a framing that followed the
// body without easing would change speed by a thirtieth of the whole change in one frame).
TEST_P(GameSceneCameraTest, TheFramingEasesAsTheBodyGrowsAndShrinks) {
    const Screen& screen = GetParam();
    const int bones = MostBonesOfAnyLevel();
    StartRun(screen);
    driver->Step(60);
    engine::GameObject& head = Must("Player/Head");
    engine::GameObject& camera = Must("Finish/FollowCam");
    const auto offset = [&] {
        const glm::vec3 d = camera.transform().position() - head.transform().position();
        return glm::vec2(d.y, d.z);  // sideways the camera lags on purpose
    };
    std::vector<glm::vec2> offsets{offset()};
    for (int bone = 0; bone < bones; ++bone) {
        damage->CollectBoneCount();
        parts->DogGrowth();
        for (int i = 0; i < 6; ++i) {
            driver->Step();
            offsets.push_back(offset());
        }
    }
    for (int i = 0; i < 90; ++i) {
        driver->Step();
        offsets.push_back(offset());
    }
    const glm::vec2 longest = offsets.back();
    damage->LoseScale();
    for (int i = 0; i < 120; ++i) {
        driver->Step();
        offsets.push_back(offset());
    }
    const float whole = glm::length(longest - offsets.front());
    ASSERT_GT(whole, 10.0f) << "the camera pulls well back for the longest body";
    EXPECT_LT(glm::length(offsets.back() - offsets.front()), 0.01f * whole) << "and comes back";
    float biggestStep = 0.0f, biggestSpeedChange = 0.0f;
    for (std::size_t i = 2; i < offsets.size(); ++i) {
        const glm::vec2 step = offsets[i] - offsets[i - 1];
        const glm::vec2 before = offsets[i - 1] - offsets[i - 2];
        biggestStep = std::max(biggestStep, glm::length(step));
        biggestSpeedChange = std::max(biggestSpeedChange, glm::length(step - before));
    }
    EXPECT_LT(biggestStep, 0.04f * whole);
    EXPECT_LT(biggestSpeedChange, 0.005f * whole);
}

// Tunnel pieces and hoops over the dog and behind it (between it and the camera) fade once
// shown; a piece ahead of the dog stays as it is, and so does a side wall well beside it.
TEST_P(GameSceneCameraTest, TunnelWallsNearTheCameraFade) {
    StartRun(GetParam());
    const int bones = MostBonesOfAnyLevel();
    damage->boneCount = bones;
    parts->DogGrowth();
    driver->Step(90);
    const glm::vec3 middle = Must("Player/Collider").transform().position();
    const glm::vec3 head = Must("Player/Head").transform().position();
    const glm::vec3 butt = Must("Player/Butt").transform().position();
    // Placed where the dog will be 0.2 s from now, so the run brings it under them.
    const glm::vec3 run(0.0f, 0.0f, 2.0f);
    struct Piece {
        const char* what;
        const char* path;
        glm::vec3 at;
        bool fades;
    };
    const Piece pieces[] = {
        {"a piece over the middle of the body",
         "templates/tunnel/Tunnel",
         {0.0f, 0.0f, middle.z},
         true},
        {"a piece over the head", "templates/tunnel/Tunnel", {0.0f, 0.0f, head.z}, true},
        {"a piece behind the tail", "templates/tunnel/Tunnel", {0.0f, 0.0f, butt.z - 3.0f}, true},
        {"a hoop over the body", "templates/tunnel/OuterRing", {0.0f, 0.0f, middle.z + 3.0f}, true},
        {"a piece well ahead", "templates/tunnel/Tunnel", {0.0f, 0.0f, head.z + 12.0f}, false},
        {"a wall far beside the track",
         "templates/tunnel/SideWallLeft",
         {-14.0f, 0.0f, middle.z},
         false},
    };
    std::vector<engine::CameraFade*> fades;
    for (const Piece& p : pieces) {
        auto loaded = content->LoadTemplate(p.path);
        ASSERT_TRUE(loaded.ok()) << p.path;
        engine::GameObject& o =
            world->Instantiate(*loaded.value(), p.at + run, glm::quat(1, 0, 0, 0));
        for (engine::Renderer* r : Renderers(o))
            r->SetEnabled(true);  // shown, as the dog reaches it
        fades.push_back(o.GetComponent<engine::CameraFade>());
        ASSERT_NE(fades.back(), nullptr) << p.what;
    }
    driver->Step(12);  // 0.2 s: the fade time
    for (std::size_t i = 0; i < fades.size(); ++i) {
        SCOPED_TRACE(pieces[i].what);
        const engine::Renderer* r = Renderers(fades[i]->gameObject()).front();
        if (pieces[i].fades) {
            EXPECT_TRUE(fades[i]->inTheWay());
            EXPECT_FLOAT_EQ(fades[i]->alpha(), fades[i]->fadedAlpha);
            EXPECT_LE(fades[i]->fadedAlpha, 0.35f) << "faded enough to see the dog through";
            ASSERT_TRUE(r->sharedMaterial());
            EXPECT_TRUE(r->sharedMaterial()->transparent);
        } else {
            EXPECT_FALSE(fades[i]->inTheWay());
            EXPECT_FLOAT_EQ(fades[i]->alpha(), 1.0f);
            EXPECT_FALSE(r->sharedMaterial()->transparent);
        }
    }
}

// The finish with more bones than the tower has steps: from the frame the end figure shows,
// nothing of the running dog is drawn; the blend to the end camera starts and ends slowly; and
// when the figure stands on the top step, the top step, its marker and the whole figure are on
// screen under the top bar.
TEST_P(GameSceneCameraTest, AtTheFinishTheTowerTopClearsTheTopBar) {
    const Screen& screen = GetParam();
    StartRun(screen);
    damage->boneCount = MostBonesOfAnyLevel();
    parts->DogGrowth();
    driver->Step(90);
    engine::GameObject& figure = Must("Finish/EndFigure");
    engine::GameObject& player = Must("Player");
    const float gate = Must("Finish/Final").transform().position().z;
    const float reach =
        Must("Player/Head").transform().position().z - player.transform().position().z;
    player.transform().SetPosition({0.0f, 0.0f, gate - reach - 1.0f});
    int frames = 0;
    while (!figure.activeSelf() && frames++ < 60) driver->Step();
    ASSERT_TRUE(figure.activeSelf()) << "the dog runs through the gate";
    for (engine::Renderer* r : Renderers(player)) {
        EXPECT_FALSE(r->visible()) << r->gameObject().name() << " of the running dog is drawn";
    }

    std::vector<float> steps;
    glm::vec3 last = brain->pose().position;
    while (brain->IsBlending()) {
        driver->Step();
        steps.push_back(glm::length(brain->pose().position - last));
        last = brain->pose().position;
    }
    ASSERT_GE(steps.size(), 30u) << "a blend, not a cut";
    const float fastest = *std::max_element(steps.begin(), steps.end());
    EXPECT_LT(steps.front(), 0.1f * fastest) << "eases in";
    EXPECT_LT(steps[steps.size() - 2], 0.1f * fastest) << "eases out";

    driver->Step(180);  // the rise to the top step has ended
    // the tower the level brings (the finish sequence climbs it)
    const auto& points = Must("Finish").GetComponent<EndBehaviours>()->pointPositions;
    ASSERT_GE(points.size(), 2u);
    engine::GameObject& topPoint = *points.back();
    EXPECT_FLOAT_EQ(figure.transform().position().y, topPoint.transform().position().y);
    const float top = TopBarBottom();
    SCOPED_TRACE(screen.name);
    for (engine::GameObject* piece : {topPoint.FindChild("Step"), topPoint.FindChild("Marker"),
                                      points.front()->FindChild("Step")}) {
        ASSERT_NE(piece, nullptr);
        for (engine::Renderer* r : Renderers(*piece))
            ExpectOnScreen(Corners(*r), top, piece->parent()->name() + "/" + piece->name());
    }
    for (engine::Renderer* r : Renderers(figure))
        ExpectOnScreen(Corners(*r), top, "the end figure");

    // The markers' numbers and multipliers stand each beside its own step: no two of a column
    // run into each other, however close a tall tower's steps stand.
    const std::vector<engine::Label*> labels =
        Must("Finish").GetComponent<TowerMarkers>()->Labels();
    ASSERT_GE(labels.size(), 4u);
    for (std::size_t column = 0; column < 2; ++column) {
        for (std::size_t i = column + 2; i < labels.size(); i += 2) {
            const engine::Label& below = *labels[i - 2];
            const engine::Label& above = *labels[i];
            const float gap = above.transform().position().y - below.transform().position().y;
            EXPECT_GE(gap, 0.8f * std::max(below.fontSize, above.fontSize))
                << "\"" << below.text << "\" and \"" << above.text << "\" overlap";
        }
    }
}

std::string ScreenName(const ::testing::TestParamInfo<Screen>& screen) {
    return "height" + std::to_string(screen.param.height);
}
INSTANTIATE_TEST_SUITE_P(Screens, GameSceneCameraTest, ::testing::ValuesIn(kScreens), ScreenName);

}  // namespace
}  // namespace game_camera_test
