// The UI's designer names: fields read from designer JSON by name, and the operations that
// response lists bind ("Label.SetText", "Button.SetInteractable").

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "tests/ui/ui_fixture.h"

namespace engine {
// Declared by hand so that the test can call it. The signature has to match the definition, or the
// test will not link.
void RegisterUiTypes(data::TypeRegistry& r);
}

namespace engine::test {
namespace {

// Works on the registry that TypeRegistry::Get() returns, not on one made per test. SetUp
// registers the types before each test, so registering them again in the same process has to be
// accepted.
class UIRegisterTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        data::RegisterEngineTypes(registry);
        RegisterUiTypes(registry);
    }
    /// Reads `json` into `self` (a `className`) as a scene file would; the problems reported.
    std::vector<std::string> Read(const char* className, const char* json, void* self) {
        // Problems are gathered as text instead of failing on the spot, so one comparison with an
        // empty list shows them all.
        std::vector<std::string> problems;
        data::LoadContext context("scenes/test.json",
                                  [&](const data::Diagnostic& d) { problems.push_back(d.text); });
        const data::ClassInfo* info = registry.FindClass(className);
        // An unknown class is returned as a problem too, which keeps a null ClassInfo from being
        // used below.
        if (!info) return {std::string("no class ") + className};
        // `self` has lost its type, so it must really point to an object of the named class. The
        // last argument names "type" as a key that is not a field; the Label row has it and must
        // still report nothing.
        data::ReadFields(*info, nlohmann::json::parse(json), self, context, {"type"});
        return problems;
    }
    // Returns a reference, so a missing class or operation throws; GoogleTest reports that as a
    // failure with the name in the text.
    const data::OperationInfo& Operation(const char* className, const char* name) {
        const data::ClassInfo* info = registry.FindClass(className);
        const data::OperationInfo* op = info ? info->FindOperation(name) : nullptr;
        if (!op) throw std::runtime_error(std::string("no operation ") + className + "." + name);
        return *op;
    }

    data::TypeRegistry& registry = data::TypeRegistry::Get();
};

// Reads every row first and checks the members afterwards. The first half shows that no name is
// rejected, the second that the values reached the right members.
TEST_F(UIRegisterTest, DesignerFieldsReadByName) {
    UIRect* rect = AddFill("Title");
    GameObject& o = rect->gameObject();
    auto* label = o.AddComponent<Label>();
    auto* image = o.AddComponent<Image>();
    auto* button = o.AddComponent<Button>();
    auto* area = o.AddComponent<PressArea>();
    struct Row {
        const char* className;
        const char* json;
        // The pointer and `className` must belong together, since the compiler cannot check a
        // void*.
        void* self;
    };
    // The rows cover the accepted forms: number lists for vectors, hex text for colours, a number
    // list for the tint, names for enums, and empty lists for the response lists.
    const std::vector<Row> rows = {
        {"UIRect",
         R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -100], "size": [0, 80]})",
         rect},
        {"Label",
         R"({"type": "Label", "text": "Level 3", "font": "fonts/DejaVuSans", "fontSize": 80,
             "color": "#FFFFFF", "alignment": "Left", "verticalAlignment": "Top",
             "outlineColor": "#3A2C5A", "outlineWidth": 6, "wordWrap": true,
             "raycastTarget": true})",
         label},
        {"Image",
         R"({"color": "#FF4F7B", "shape": "Heart", "cornerRadius": 30, "fillAmount": 0.5,
             "raycastTarget": false})",
         image},
        {"Button",
         R"({"interactable": false, "pressedScale": 0.9, "pressedTint": [0.5, 0.5, 0.5],
             "onClick": []})",
         button},
        {"PressArea", R"({"onPress": []})", area},
        {"Canvas", R"({"sortOrder": 2})", canvas},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        // Comparing with an empty list makes a failure print the problem texts themselves.
        EXPECT_EQ(Read(row.className, row.json, row.self), std::vector<std::string>{});
    }
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 1));
    EXPECT_EQ(rect->pivot, glm::vec2(0.5f, 1));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, -100));
    EXPECT_EQ(rect->size, glm::vec2(0, 80));
    EXPECT_EQ(label->text, "Level 3");
    EXPECT_EQ(label->fontSize, 80.0f);
    EXPECT_EQ(label->alignment, TextAlignment::Left);
    EXPECT_EQ(label->verticalAlignment, TextVerticalAlignment::Top);
    EXPECT_EQ(label->outlineWidth, 6.0f);
    EXPECT_TRUE(label->wordWrap);
    // Built from the same hex digits as the JSON, so both sides go through the same kind of
    // conversion.
    EXPECT_EQ(image->color.ToVec4(), Color::FromHex(0xFF4F7B).ToVec4());
    EXPECT_EQ(image->shape, ImageShape::Heart);
    EXPECT_EQ(image->fillAmount, 0.5f);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_FALSE(button->interactable);
    // 0.9 has no exact binary form, but narrowing the parsed number to float gives the same value
    // as the literal 0.9f, so an exact comparison holds.
    EXPECT_EQ(button->pressedScale, 0.9f);
    EXPECT_EQ(canvas->sortOrder, 2);
}

// Calls the operations the way a bound response does, with a target object and an untyped pointer
// to the argument, and then checks the effect on the component.
TEST_F(UIRegisterTest, LabelSetTextAndButtonSetInteractableAreBindable) {
    GameObject& title = AddFill("Title")->gameObject();
    auto* label = title.AddComponent<Label>();
    const data::OperationInfo& setText = Operation("Label", "SetText");
    data::LoadContext context("scenes/test.json", [](const data::Diagnostic&) {});
    // Turns the JSON into the argument's own type behind a shared_ptr<void>. It must stay alive
    // until the call below, which gets only a raw pointer; the assertion stops the test if reading
    // gave null.
    const std::shared_ptr<void> text = setText.readArgument(nlohmann::json("Level 3"), context);
    ASSERT_TRUE(text);
    setText.call(*label, text.get());
    EXPECT_EQ(label->text, "Level 3");

    // Switched off while held, a button drops the press; switched on, it clicks again.
    GameObject& next = AddImage("Next", {340, 800}, {400, 200}).gameObject();
    auto* button = next.AddComponent<Button>();
    auto* clicks = next.AddComponent<Counter>();
    button->onClick.AddListener<&Counter::Count>(clicks);
    const data::OperationInfo& setInteractable = Operation("Button", "SetInteractable");
    // The call takes the address of its argument, so these need to be named bools and not
    // literals.
    const bool off = false;
    const bool on = true;
    driver.PointerDown({540, 900});
    Step();
    // The button is being held at this point. The press must be dropped within the call itself, as
    // pressed() is checked before the next step.
    setInteractable.call(*button, &off);
    EXPECT_FALSE(button->pressed());
    Step();
    // Enabled again before the release, so the missing click is due to the dropped press and not
    // to a button that is still off.
    setInteractable.call(*button, &on);
    driver.PointerUp();
    Step();
    EXPECT_TRUE(clicks->frames.empty());
    // A complete press and release gives exactly one click, which shows that the button and its
    // listener work again.
    driver.PointerDown({540, 900});
    Step();
    driver.PointerUp();
    Step();
    EXPECT_EQ(clicks->frames.size(), 1u);
}

}  // namespace
}  // namespace engine::test
