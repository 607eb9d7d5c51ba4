// The game's UI pieces as designer data writes them: every field and operation by its name.

#include <gtest/gtest.h>

#include "designer_data.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/hazards/score_system.h"
#include "game/ui/finish_placer.h"
#include "game/ui/mute_toggle.h"
#include "game/ui/progress_bar.h"
#include "game/ui/pulse.h"
#include "game/ui/result_panels.h"

namespace game_test {
namespace {

// Loads one Hud template from JSON text and checks that each component ends up holding what the
// text says. The text goes into the fixture's file store, Instantiate builds the object tree, and
// the checks compare fields with objects found by walking that tree. Lookups go through the tree,
// so a reference must point at the very object or component instantiated. The last part invokes
// the button's list, which reaches MuteToggle and FinishPlacer through their operation names.
TEST_F(DesignerDataTest, TheUiPiecesLoadByTheDesignersNames) {
    // References are paths from the template's root and may point forwards: the button under Mute
    // names Hud/Result, which is listed after it, and MuteToggle names its own child Cross. They
    // can therefore be resolved only once the whole tree exists.
    files->Add("templates/Hud.json", R"({"name": "Hud", "children": [
        {"name": "Player", "components": [{"type": "ScoreSystem"}]},
        {"name": "Rig", "children": [{"name": "Final"}]},
        {"name": "Hint", "components": [{"type": "Pulse", "amplitude": 0.1, "period": 2}]},
        {"name": "Progress", "components": [{"type": "Image", "shape": "Vignette"},
            {"type": "ProgressBar", "target": "Hud/Player", "finish": "Hud/Rig/Final",
             "fill": "Hud/Progress"}]},
        {"name": "Win Panel", "children": [
            {"name": "Title", "components": [{"type": "Label"}]},
            {"name": "Hearts", "components": [{"type": "Label"}]}]},
        {"name": "Lose Panel"},
        {"name": "Mute", "components": [
            {"type": "Image"},
            {"type": "MuteToggle", "prefsKey": "Sound", "face": "Hud/Mute",
             "soundOnColor": "#FFFFFF", "mutedColor": "#000000", "mutedMark": "Hud/Mute/Cross"},
            {"type": "Button", "onClick": [
                {"target": "Hud/Mute", "operation": "MuteToggle.Toggle"},
                {"target": "Hud/Mute", "operation": "MuteToggle.SetMuted", "argument": true},
                {"target": "Hud/Result", "operation": "FinishPlacer.PlaceFinish"}]}],
         "children": [{"name": "Cross"}]},
        {"name": "Result", "components": [
            {"type": "ResultPanels", "winPanel": "Hud/Win Panel", "losePanel": "Hud/Lose Panel",
             "winTitle": "Hud/Win Panel/Title", "titlePrefix": "Stage ", "titleSuffix": " done",
             "heartsText": "Hud/Win Panel/Hearts", "heartsPrefix": "x",
             "score": "Hud/Player:ScoreSystem"},
            {"type": "FinishPlacer", "finishRig": "Hud/Rig", "markerName": "End"}]}]})");
    engine::GameObject* hud = Instantiate("templates/Hud");
    ASSERT_NE(nullptr, hud);
    // Searches from the Hud root; deeper objects are reached by a second FindChild, as with Final
    // under Rig.
    auto child = [hud](const char* name) { return hud->FindChild(name); };

    auto* pulse = child("Hint")->GetComponent<Pulse>();
    ASSERT_NE(nullptr, pulse);
    // Exact equality holds because 0.1 from the JSON, narrowed to float, is the same value as the
    // literal 0.1f.
    EXPECT_EQ(0.1f, pulse->amplitude);
    EXPECT_EQ(2.0f, pulse->period);

    auto* bar = child("Progress")->GetComponent<ProgressBar>();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(child("Player"), bar->target.Get());
    EXPECT_EQ(child("Rig")->FindChild("Final"), bar->finish.Get());
    // The text gives only the object's path, Hud/Progress; the Image is picked on that object
    // because the field is a reference to one. The target field above, written the same way, holds
    // the object itself.
    EXPECT_EQ(child("Progress")->GetComponent<engine::Image>(), bar->fill.Get());
    EXPECT_EQ(engine::ImageShape::Vignette, bar->fill->shape);

    auto* mute = child("Mute")->GetComponent<MuteToggle>();
    ASSERT_NE(nullptr, mute);
    EXPECT_EQ("Sound", mute->prefsKey);
    EXPECT_EQ(child("Mute")->GetComponent<engine::Image>(), mute->face.Get());
    // Black and white differ in every colour channel, so swapping the two fields would fail both
    // checks.
    EXPECT_EQ(engine::Color::FromHex(0x000000).ToVec4(), mute->mutedColor.ToVec4());
    EXPECT_EQ(engine::Color::FromHex(0xFFFFFF).ToVec4(), mute->soundOnColor.ToVec4());
    EXPECT_EQ(child("Mute")->FindChild("Cross"), mute->mutedMark.Get());

    auto* panels = child("Result")->GetComponent<ResultPanels>();
    ASSERT_NE(nullptr, panels);
    EXPECT_EQ(child("Win Panel"), panels->winPanel.Get());
    EXPECT_EQ(child("Lose Panel"), panels->losePanel.Get());
    EXPECT_EQ(child("Win Panel")->FindChild("Title")->GetComponent<engine::Label>(),
              panels->winTitle.Get());
    EXPECT_EQ(child("Win Panel")->FindChild("Hearts")->GetComponent<engine::Label>(),
              panels->heartsText.Get());
    // The space after Stage and the one before done are part of the values and must survive
    // loading.
    EXPECT_EQ("Stage ", panels->titlePrefix);
    EXPECT_EQ(" done", panels->titleSuffix);
    EXPECT_EQ("x", panels->heartsPrefix);
    // Here the path names the component after a colon, and the field holds that component.
    EXPECT_EQ(child("Player")->GetComponent<ScoreSystem>(), panels->score.Get());

    auto* placer = child("Result")->GetComponent<FinishPlacer>();
    ASSERT_NE(nullptr, placer);
    EXPECT_EQ(child("Rig"), placer->finishRig.Get());
    EXPECT_EQ("End", placer->markerName);

    // The bound operations run: a toggle, then muted for good (the store is the in-memory
    // one); the placer finds no level and says so.
    auto* button = child("Mute")->GetComponent<engine::Button>();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(3u, button->onClick.EntryCount());
    button->onClick.Invoke();
    // SetMuted(true) runs after the toggle, so the end state is muted whichever way the toggle
    // went.
    EXPECT_TRUE(mute->IsMuted());
}

}  // namespace
}  // namespace game_test
