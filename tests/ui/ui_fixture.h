#pragma once
// A world with one canvas on a 1080 x 1920 screen (real pixels = logical pixels), stepped at
// exactly 1/60 s per frame, with helpers that place elements by their screen rectangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/press_area.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_world.h"
#include "tests/support/test_world.h"

namespace engine::test {

/// Counts calls and notes the frame of each.
class Counter : public Component {
public:
    Counter() { takesFrameSteps_ = false; }
    void Count() { frames.push_back(world().frameCount()); }
    std::vector<std::uint64_t> frames;
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = &world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    /// An element with a UIRect under `parent` (the canvas when null).
    UIRect* AddRect(const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 pivot, glm::vec2 anchoredPosition, glm::vec2 size,
                    GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent ? parent : canvasObject);
        auto* r = o.AddComponent<UIRect>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = anchoredPosition;
        r->size = size;
        return r;
    }
    /// A box `size` pixels large whose bottom-left corner is `corner` pixels from the parent's
    /// bottom-left (the parent being the canvas or another box).
    GameObject& AddBox(const std::string& name, glm::vec2 corner, glm::vec2 size,
                       GameObject* parent = nullptr) {
        return AddRect(name, {0, 0}, {0, 0}, {0, 0}, corner, size, parent)->gameObject();
    }
    /// A box with an image that takes the pointer.
    Image& AddImage(const std::string& name, glm::vec2 corner, glm::vec2 size,
                    GameObject* parent = nullptr) {
        return *AddBox(name, corner, size, parent).AddComponent<Image>();
    }
    /// A stretched rectangle covering its parent.
    UIRect* AddFill(const std::string& name, GameObject* parent = nullptr) {
        return AddRect(name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, parent);
    }

    /// The name of the topmost pointer target at `p`, or "" for none.
    std::string HitName(glm::vec2 p) {
        GameObject* hit = UISystem::Of(world).HitTest(p);
        return hit ? hit->name() : std::string();
    }

    void Step(int frames = 1) { driver.Step(frames); }

    LogCapture log;
    engine::test::EngineWorld world;
    World::Scope current_{world};  // the test's own Tween:: calls reach this world
    HeadlessDriver driver{world};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

inline void ExpectRect(const ScreenRect& actual, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, max.y, 1e-3f);
}

inline void ExpectAt(const GameObject& o, glm::vec2 screen) {
    const glm::vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, screen.x, 1e-3f);
    EXPECT_NEAR(p.y, screen.y, 1e-3f);
}

}  // namespace engine::test
