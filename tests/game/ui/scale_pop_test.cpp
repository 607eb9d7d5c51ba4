// ScalePop: a swell about the resting scale that ends exactly at rest, pops that come fast
// without a jump, and a label's counter that pops by itself when its text changes.

#include "game/ui/scale_pop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/label.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

// Plays short scale animations on a counter that rests at 0.5 and follows its size frame by frame.
// The peak is a factor on the resting scale, so the top is 0.5 * 1.4 = 0.7, while the z factor of
// 1 leaves that axis at 0.5. Pops start either from a direct Play or from a changed label text.
class ScalePopTest : public template_test::TemplateTest {
protected:
    void Build(bool onTextChange) {
        LoadScene([this, onTextChange](engine::World& w) {
            counter = &w.CreateObject("Score");
            counter->transform().SetLocalScale(glm::vec3(0.5f));
            label = counter->AddComponent<engine::Label>();
            label->text = "0";
            pop = counter->AddComponent<ScalePop>();
            pop->peak = {1.4f, 1.4f, 1.0f};
            pop->time = 0.2f;  // 12 frames
            pop->onTextChange = onTextChange;
        });
        // One frame passes before the test body goes on, so the component has met the starting
        // text "0" and a later change can be told from it.
        Step();
    }
    float Scale() const { return counter->transform().localScale().x; }

    engine::GameObject* counter = nullptr;
    engine::Label* label = nullptr;
    ScalePop* pop = nullptr;
};

TEST_F(ScalePopTest, SwellsAndEndsExactlyAtRest) {
    Build(false);
    pop->Play();
    float most = 0.0f;
    for (int frame = 1; frame <= 12; ++frame) {
        Step();
        most = std::max(most, Scale());
        EXPECT_EQ(counter->transform().localScale().z, 0.5f) << "the axis it leaves alone";
        if (frame == 6) {
            EXPECT_NEAR(Scale(), 0.7f, 1e-5f) << "the top, half way";
        }
    }
    EXPECT_NEAR(most, 0.7f, 1e-5f);
    // Compared without a tolerance: a remainder left after each pop would add up over many pops.
    EXPECT_EQ(counter->transform().localScale(), glm::vec3(0.5f)) << "exactly at rest";
    EXPECT_FALSE(pop->playing());
}

TEST_F(ScalePopTest, APopPastItsTopSwellsAgainFromTheSizeItHas) {
    Build(false);
    pop->Play();
    Step(8);  // past the top, on the way down
    const float before = Scale();
    pop->Play();
    Step();
    EXPECT_GT(Scale(), before) << "rising again";
    EXPECT_LT(Scale() - before, 0.05f) << "from where it was, without a jump";
}

TEST_F(ScalePopTest, ACounterPopsWhenItsTextChanges) {
    Build(true);
    Step(3);
    EXPECT_FALSE(pop->playing()) << "not for the text it started with";
    label->SetText("1");
    Step();
    EXPECT_TRUE(pop->playing());
    EXPECT_GT(Scale(), 0.5f);
    // Twelve more frames follow the one that noticed the change, enough for the whole 0.2 s pop to
    // finish.
    Step(12);
    EXPECT_EQ(Scale(), 0.5f);
}

}  // namespace
}  // namespace game_ui_test
