// ProgressBar: the fill follows the dog from where it stood at the bar's first frame to the
// finish line, read afresh every frame, limited to 0..1, and survives missing references.

#include "game/ui/progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

class ProgressBarTest : public template_test::TemplateTest {
protected:
    /// A dog at z `startZ`, a finish at z `finishZ` and the bar tracking them.
    void Build(float startZ, float finishZ, bool withDog = true, bool withFinish = true) {
        LoadScene([=, this](engine::World& w) {
            if (withDog) {
                dog = &w.CreateObject("Player");
                dog->transform().SetPosition({1.0f, 0.0f, startZ});
            }
            if (withFinish) {
                finish = &w.CreateObject("Final");
                finish->transform().SetPosition({0.0f, 0.0f, finishZ});
            }
            engine::GameObject& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& bar = w.CreateObject("Progress", &canvas);
            image = bar.AddComponent<engine::Image>();
            image->fillAmount = 1.0f;  // the designer's default: the bar must not start full
            progress = bar.AddComponent<ProgressBar>();
            progress->target = engine::Ref<engine::GameObject>(dog);
            progress->finish = engine::Ref<engine::GameObject>(finish);
            progress->fill = engine::Ref<engine::Image>(image);
        });
    }
    void MoveDogTo(float z) { dog->transform().SetPosition({-2.0f, 0.5f, z}); }

    engine::GameObject* dog = nullptr;
    engine::GameObject* finish = nullptr;
    engine::Image* image = nullptr;
    ProgressBar* progress = nullptr;
};

TEST_F(ProgressBarTest, FillsFromTheStartToTheFinishLine) {
    Build(10.0f, 210.0f);
    Step();
    EXPECT_EQ(image->fillAmount, 0.0f) << "at the start";
    const struct {
        const char* why;
        float z;
        float fill;
    } rows[] = {
        {"a quarter of the way (only z counts, the dog also moved sideways)", 60.0f, 0.25f},
        {"at the line", 210.0f, 1.0f},
        {"past the line it stays full", 230.0f, 1.0f},
        {"pushed back behind the start it is empty", 4.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        MoveDogTo(row.z);
        Step();
        EXPECT_FLOAT_EQ(image->fillAmount, row.fill);
        EXPECT_FLOAT_EQ(progress->progress(), row.fill);
    }
}

TEST_F(ProgressBarTest, TheFinishIsReadEveryFrameAndTheStartOnlyAtTheFirstFrame) {
    // The finish rig is moved to the level's marker two frames in; the dog may have moved
    // by then, but the start stays where it stood at the first frame.
    Build(0.0f, 50.0f);
    Step();
    MoveDogTo(20.0f);
    finish->transform().SetPosition({0.0f, 0.0f, 200.0f});
    Step();
    EXPECT_FLOAT_EQ(image->fillAmount, 0.1f);
}

TEST_F(ProgressBarTest, MissingOrDegenerateReferencesShowAnEmptyBar) {
    const struct {
        const char* why;
        bool dog, finish;
        float startZ, finishZ;
    } rows[] = {
        {"no dog", false, true, 0.0f, 100.0f},
        {"no finish", true, false, 0.0f, 100.0f},
        {"the finish at the start", true, true, 30.0f, 30.0f},
        {"the finish behind the start", true, true, 30.0f, 10.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewWorld();
        dog = finish = nullptr;
        Build(row.startZ, row.finishZ, row.dog, row.finish);
        Step();
        if (dog) MoveDogTo(row.startZ + 5.0f);
        Step(3);
        EXPECT_EQ(image->fillAmount, 0.0f);
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(ProgressBarTest, KeepsItsLastValueWhenTheFinishGoesAway) {
    Build(0.0f, 100.0f);
    Step();
    MoveDogTo(40.0f);
    Step();
    world().Destroy(*finish);
    Step(2);  // the handle goes empty in the destruction phase
    MoveDogTo(90.0f);
    Step();
    EXPECT_FLOAT_EQ(image->fillAmount, 0.4f);
}

TEST_F(ProgressBarTest, ABrokenPositionShowsAnEmptyBarNotAFullOne) {
    Build(0.0f, 100.0f);
    Step();
    MoveDogTo(std::numeric_limits<float>::quiet_NaN());
    Step();
    EXPECT_EQ(image->fillAmount, 0.0f);
}

}  // namespace
}  // namespace game_ui_test
