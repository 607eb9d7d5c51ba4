// Pulse: the start hint's scale swings about its resting scale by the frames' game time, and
// stops with its object.

#include "game/ui/pulse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

class PulseTest : public template_test::TemplateTest {
protected:
    void Build(float period) {
        LoadScene([this, period](engine::World& w) {
            hint = &w.CreateObject("Hint");
            hint->transform().SetLocalScale(glm::vec3(0.8f));
            pulse = hint->AddComponent<Pulse>();
            pulse->amplitude = 0.1f;
            pulse->period = period;
        });
    }
    float Scale() const { return hint->transform().localScale().x; }

    engine::GameObject* hint = nullptr;
    Pulse* pulse = nullptr;
};

TEST_F(PulseTest, SwingsAboutTheRestingScaleOncePerPeriod) {
    Build(1.2f);
    // Frame n shows t = n / 60 s of a 1.2 s swing.
    const struct {
        std::uint64_t frame;
        float factor;
    } rows[] = {{1, 1.0f + 0.1f * std::sin(6.2831853f / 72.0f)},
                {18, 1.1f},   // a quarter: largest
                {36, 1.0f},   // a half: back at rest
                {54, 0.9f},   // three quarters: smallest
                {72, 1.0f},   // a whole period
                {90, 1.1f}};  // and again
    for (const auto& row : rows) {
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        StepThrough(row.frame);
        EXPECT_NEAR(Scale(), 0.8f * row.factor, 1e-5f);
        EXPECT_EQ(hint->transform().localScale(), glm::vec3(Scale())) << "all axes alike";
    }
}

TEST_F(PulseTest, HidingTheHintStopsIt) {
    Build(1.2f);
    StepThrough(18);
    hint->SetActive(false);
    Step(20);
    EXPECT_NEAR(Scale(), 0.88f, 1e-5f) << "left where it was";
}

TEST_F(PulseTest, WithoutAPeriodItRests) {
    Build(0.0f);
    Step(30);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
}

}  // namespace
}  // namespace game_ui_test
