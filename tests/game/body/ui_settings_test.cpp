// The dog's look: the material lists built before the first frame, the ghost blink's six
// swaps, and the red indicator's rise, fall-back and rest.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dog_rig.h"

namespace game_test {
namespace {

using MaterialList = UISettings::MaterialList;

class UISettingsTest : public DogRigTest {
protected:
    /// The dog wears its transparent look: every replaced slot of the three meshes.
    bool WearsTransparent() const {
        const auto& body = rig.bodyMesh->sharedMaterials;
        const auto& head = rig.headMesh->sharedMaterials;
        const auto& butt = rig.buttMesh->sharedMaterials;
        return body[0] == rig.bodyTransparent && body[2] == rig.whiteTransparent &&
               body[4] == rig.chokerTransparent && head[0] == rig.bodyTransparent &&
               head[2] == rig.whiteTransparent && butt[0] == rig.bodyTransparent;
    }
    /// The dog wears its own materials: the lists captured before the first frame.
    bool WearsOwn() const {
        return rig.bodyMesh->sharedMaterials == rig.ui->cachedMaterials.at(0) &&
               rig.headMesh->sharedMaterials == rig.ui->cachedMaterials.at(1) &&
               rig.buttMesh->sharedMaterials == rig.ui->cachedMaterials.at(2);
    }
    float IndicatorAlpha() const { return rig.indicator->color.a; }
};

TEST_F(UISettingsTest, MaterialListsAreBuiltBeforeTheFirstFrame) {
    Step();
    const UISettings& ui = *rig.ui;
    ASSERT_EQ(3u, ui.cachedMaterials.size());
    ASSERT_EQ(3u, ui.transparentMaterials.size());
    const std::vector<engine::Ref<engine::Material>>* shared[] = {
        &rig.bodyMaterials, &rig.headMaterials, &rig.buttMaterials};
    engine::SkinnedMeshRenderer* meshes[] = {rig.bodyMesh, rig.headMesh, rig.buttMesh};
    for (std::size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        const MaterialList& own = ui.cachedMaterials[m];
        ASSERT_EQ(shared[m]->size(), own.size());
        for (std::size_t slot = 0; slot < own.size(); ++slot) {
            // The renderer's own copies of the shared materials, as it wears them.
            EXPECT_TRUE(meshes[m]->OwnsMaterial(*own[slot]));
            EXPECT_EQ((*shared[m])[slot], own[slot]->original());
        }
        EXPECT_EQ(meshes[m]->sharedMaterials, own);
    }
    const MaterialList& body = ui.cachedMaterials[0];
    const MaterialList& head = ui.cachedMaterials[1];
    EXPECT_EQ((MaterialList{rig.bodyTransparent, body[1], rig.whiteTransparent, body[3],
                            rig.chokerTransparent}),
              ui.transparentMaterials[0]);
    EXPECT_EQ((MaterialList{rig.bodyTransparent, head[1], rig.whiteTransparent}),
              ui.transparentMaterials[1]);
    EXPECT_EQ((MaterialList{rig.bodyTransparent}), ui.transparentMaterials[2]);
}

struct BlinkCase {
    const char* why;
    float ghostTime;
    int framesPerSwap;  // ghostTime / 6 in frames of 1/60 s
};
inline void PrintTo(const BlinkCase& c, std::ostream* os) {
    *os << c.why;
}

class BlinkTest : public UISettingsTest, public ::testing::WithParamInterface<BlinkCase> {};

// Started after frame 1: a swap at the end of every ghostTime / 6; transparent in the
// second, fourth and sixth sixth; opaque and idle after ghostTime.
TEST_P(BlinkTest, SixSwapsOverGhostTime) {
    const BlinkCase& c = GetParam();
    rig.ui->ghostTime = c.ghostTime;
    Step();
    rig.ui->DogTransparent();
    const int n = c.framesPerSwap;
    for (int frame = 2; frame <= 1 + 6 * n + 3 * n; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Step();
        const int swaps = std::min(6, (frame - 1) / n);
        const bool transparent = swaps % 2 == 1;
        ASSERT_EQ(transparent, rig.ui->isTransparent);
        EXPECT_EQ(transparent, WearsTransparent());
        EXPECT_EQ(!transparent, WearsOwn());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlinkTest,
                         ::testing::Values(BlinkCase{"the default second", 1.0f, 10},
                                           BlinkCase{"0.6 s", 0.6f, 6},
                                           BlinkCase{"the end delay's 1.2 s", 1.2f, 12}));

// A second blink while the first runs: the flag is cleared at once (the dog still looks
// transparent), and the two routines swap on their own timers. The first had five swaps
// left, an odd number, so the dog ends transparent.
TEST_F(UISettingsTest, ASecondBlinkClearsTheFlagAndRunsBesideTheFirst) {
    Step();
    rig.ui->DogTransparent();
    StepThrough(16);
    ASSERT_TRUE(rig.ui->isTransparent);
    rig.ui->DogTransparent();
    EXPECT_FALSE(rig.ui->isTransparent);
    EXPECT_TRUE(WearsTransparent());
    StepThrough(90);
    EXPECT_TRUE(rig.ui->isTransparent);
    EXPECT_TRUE(WearsTransparent());
}

TEST_F(UISettingsTest, TooFewMeshesOrSlotsStopTheBuildingAndTheBlink) {
    struct Case {
        const char* why;
        std::size_t meshes;
        std::size_t headSlots;
        const char* error;
    };
    const Case cases[] = {
        {"two meshes", 2, 3, "UISettings: dog mesh 2 is missing; the dog cannot blink"},
        {"a head with two slots", 3, 2,
         "UISettings: dog mesh 1 has 2 material slots, fewer than 3; the dog cannot blink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& w = *world;
        engine::GameObject& dog = w.CreateObject("Another dog");
        auto* ui = dog.AddComponent<UISettings>();
        std::vector<engine::SkinnedMeshRenderer*> meshes;
        for (std::size_t m = 0; m < c.meshes; ++m) {
            auto* mesh = w.CreateObject("Mesh", &dog).AddComponent<engine::SkinnedMeshRenderer>();
            const std::size_t slots = m == 0 ? 5 : (m == 1 ? c.headSlots : 1);
            mesh->sharedMaterials.assign(rig.bodyMaterials.begin(),
                                         rig.bodyMaterials.begin() + static_cast<long>(slots));
            ui->dogMeshes.emplace_back(mesh);
            meshes.push_back(mesh);
        }
        Step();
        EXPECT_EQ(std::vector<std::string>{c.error}, TakeLog());
        ui->DogTransparent();
        Step(40);
        EXPECT_FALSE(ui->isTransparent) << "stopped at the first swap";
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            EXPECT_FALSE(meshes[m]->sharedMaterials.empty());
            EXPECT_NE(rig.bodyTransparent, meshes[m]->sharedMaterials[0].Get());
        }
        w.Destroy(dog);
        Step();
    }
}

// ColorLerp after frame 1: the level rises by 1/12 a frame and the image shows the level its
// per-frame step saw (one frame behind the tween). The frame after the level reaches 1
// starts the fall-back, and another in each frame until the first completes; the latest
// started one stands, so the level slides to exactly 0 and rests there.
TEST_F(UISettingsTest, TheRedIndicatorRisesFallsBackAndRests) {
    Step();
    EXPECT_EQ(0.0f, IndicatorAlpha()) << "at rest: the gradient's colour at 0";
    rig.ui->ColorLerp();
    for (int frame = 2; frame <= 13; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Step();
        EXPECT_NEAR(static_cast<float>(frame - 1) / 12.0f, rig.ui->_lerp, 1e-5f);
        EXPECT_NEAR(static_cast<float>(frame - 2) / 12.0f, IndicatorAlpha(), 1e-5f);
        EXPECT_EQ(1.0f, rig.indicator->color.r);
        EXPECT_FALSE(rig.ui->isShowed);
    }
    EXPECT_EQ(1.0f, rig.ui->_lerp);

    Step();  // frame 14 sees 1
    EXPECT_EQ(1.0f, IndicatorAlpha());
    EXPECT_TRUE(rig.ui->isShowed);
    Step();
    EXPECT_NEAR(11.0f / 12.0f, rig.ui->_lerp, 1e-5f) << "the first fall-back is linear";
    float level = rig.ui->_lerp;
    while (Frame() < 60) {
        SCOPED_TRACE("frame " + std::to_string(Frame() + 1));
        Step();
        EXPECT_LE(rig.ui->_lerp, level) << "falling back";
        level = rig.ui->_lerp;
        // The first fall-back, started in frame 14, completes 0.2 s later.
        EXPECT_EQ(Frame() < 26, rig.ui->isShowed);
        if (Frame() == 38) {
            EXPECT_EQ(0.0f, rig.ui->_lerp) << "the last fall-back ends";
        } else if (Frame() < 38) {
            EXPECT_GT(rig.ui->_lerp, 0.0f);
        }
    }
    EXPECT_EQ(0.0f, rig.ui->_lerp);
    EXPECT_EQ(0.0f, IndicatorAlpha());
    EXPECT_FALSE(engine::TweenSystem::Of(*world).IsTweening(*rig.ui));
}

TEST_F(UISettingsTest, ALevelJustBelowOneStartsNoFallBack) {
    rig.ui->_lerp = 0.999f;
    Step(30);
    EXPECT_FALSE(rig.ui->isShowed);
    EXPECT_EQ(0.999f, rig.ui->_lerp);
    EXPECT_NEAR(0.999f, IndicatorAlpha(), 1e-6f);
    EXPECT_FALSE(engine::TweenSystem::Of(*world).IsTweening(*rig.ui));

    rig.ui->ColorLerp();
    Step(13);
    EXPECT_TRUE(rig.ui->isShowed) << "once it reaches 1";
}

}  // namespace
}  // namespace game_test
