// The UI's designer names: fields read from designer JSON by name, and the operations that
// response lists bind ("Label.SetText", "Button.SetInteractable").

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "tests/ui/ui_fixture.h"

namespace engine {
void RegisterUiTypes(data::TypeRegistry& r);
}

namespace engine::test {
namespace {

class UIRegisterTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        data::RegisterEngineTypes(registry);
        RegisterUiTypes(registry);
    }
    /// Reads `json` into `self` (a `className`) as a scene file would; the problems reported.
    std::vector<std::string> Read(const char* className, const char* json, void* self) {
        std::vector<std::string> problems;
        data::LoadContext context("scenes/test.json", [&](const data::Diagnostic& d) {
            problems.push_back(d.text);
        });
        const data::ClassInfo* info = registry.FindClass(className);
        if (!info) return {std::string("no class ") + className};
        data::ReadFields(*info, nlohmann::json::parse(json), self, context, {"type"});
        return problems;
    }
    const data::OperationInfo& Operation(const char* className, const char* name) {
        const data::ClassInfo* info = registry.FindClass(className);
        const data::OperationInfo* op = info ? info->FindOperation(name) : nullptr;
        if (!op) throw std::runtime_error(std::string("no operation ") + className + "." + name);
        return *op;
    }

    data::TypeRegistry& registry = data::TypeRegistry::Get();
};

TEST_F(UIRegisterTest, DesignerFieldsReadByName) {
    GameObject& o = AddFill("Title")->gameObject();
    struct Row {
        const char* className;
        const char* json;
        std::function<void*()> make;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {"UIRect",
         R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -100], "size": [0, 80]})",
         [&]() -> void* { return o.GetComponent<UIRect>(); },
         [&] {
             const UIRect& r = *o.GetComponent<UIRect>();
             EXPECT_EQ(r.anchorMin, glm::vec2(0, 1));
             EXPECT_EQ(r.pivot, glm::vec2(0.5f, 1));
             EXPECT_EQ(r.anchoredPosition, glm::vec2(0, -100));
             EXPECT_EQ(r.size, glm::vec2(0, 80));
         }},
        {"Label",
         R"({"type": "Label", "text": "Level 3", "font": "fonts/DejaVuSans", "fontSize": 80,
             "color": "#FFFFFF", "alignment": "Left", "verticalAlignment": "Top",
             "outlineColor": "#3A2C5A", "outlineWidth": 6, "wordWrap": true,
             "raycastTarget": true})",
         [&]() -> void* { return o.AddComponent<Label>(); },
         [&] {
             const Label& l = *o.GetComponent<Label>();
             EXPECT_EQ(l.text, "Level 3");
             EXPECT_EQ(l.fontSize, 80.0f);
             EXPECT_EQ(l.alignment, TextAlignment::Left);
             EXPECT_EQ(l.verticalAlignment, TextVerticalAlignment::Top);
             EXPECT_EQ(l.outlineWidth, 6.0f);
             EXPECT_TRUE(l.wordWrap);
         }},
        {"Image",
         R"({"color": "#FF4F7B", "shape": "Heart", "cornerRadius": 30, "fillAmount": 0.5,
             "raycastTarget": false})",
         [&]() -> void* { return o.AddComponent<Image>(); },
         [&] {
             const Image& i = *o.GetComponent<Image>();
             EXPECT_EQ(i.color, Color::FromHex(0xFF4F7B));
             EXPECT_EQ(i.shape, ImageShape::Heart);
             EXPECT_EQ(i.fillAmount, 0.5f);
             EXPECT_FALSE(i.raycastTarget);
         }},
        {"Button",
         R"({"interactable": false, "pressedScale": 0.9, "pressedTint": [0.5, 0.5, 0.5],
             "onClick": []})",
         [&]() -> void* { return o.AddComponent<Button>(); },
         [&] {
             const Button& b = *o.GetComponent<Button>();
             EXPECT_FALSE(b.interactable);
             EXPECT_EQ(b.pressedScale, 0.9f);
         }},
        {"PressArea", R"({"onPress": []})", [&]() -> void* { return o.AddComponent<PressArea>(); },
         [] {}},
        {"Canvas", R"({"sortOrder": 2})", [&]() -> void* { return canvas; },
         [&] { EXPECT_EQ(canvas->sortOrder, 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(Read(row.className, row.json, row.make()), std::vector<std::string>{});
        row.check();
    }
}

TEST_F(UIRegisterTest, LabelSetTextAndButtonSetInteractableAreBindable) {
    GameObject& title = AddFill("Title")->gameObject();
    auto* label = title.AddComponent<Label>();
    const data::OperationInfo& setText = Operation("Label", "SetText");
    data::LoadContext context("scenes/test.json", [](const data::Diagnostic&) {});
    const std::shared_ptr<void> text = setText.readArgument(nlohmann::json("Level 3"), context);
    ASSERT_TRUE(text);
    setText.call(*label, text.get());
    EXPECT_EQ(label->text, "Level 3");

    // Switched off while held, a button drops the press; switched on, it clicks again.
    GameObject& next = AddImage("Next", {340, 800}, {400, 200});
    auto* button = next.AddComponent<Button>();
    auto* clicks = next.AddComponent<Counter>();
    button->onClick.AddListener<&Counter::Count>(clicks);
    const data::OperationInfo& setInteractable = Operation("Button", "SetInteractable");
    const bool off = false;
    const bool on = true;
    driver.PointerDown({540, 900});
    Step();
    setInteractable.call(*button, &off);
    EXPECT_FALSE(button->pressed());
    Step();
    setInteractable.call(*button, &on);
    driver.PointerUp();
    Step();
    EXPECT_TRUE(clicks->frames.empty());
    driver.PointerDown({540, 900});
    Step();
    driver.PointerUp();
    Step();
    EXPECT_EQ(clicks->frames.size(), 1u);
}

}  // namespace
}  // namespace engine::test
