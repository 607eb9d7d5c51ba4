// Designer names of the game's UI pieces.

#include "game/ui/register.h"

#include "engine/data/registry.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/heart_bank.h"
#include "game/hazards/hit_feedback.h"
#include "game/hazards/score_system.h"
#include "game/ui/finish_placer.h"
#include "game/ui/heart_bank_label.h"
#include "game/ui/intro_caption.h"
#include "game/ui/mute_toggle.h"
#include "game/ui/pause_menu.h"
#include "game/ui/progress_bar.h"
#include "game/ui/pulse.h"
#include "game/ui/result_panels.h"
#include "game/ui/scale_pop.h"
#include "game/ui/setting_toggle.h"

// Ties designer names to the C++ types and members behind them, so that data can set fields and
// call operations by string. Each Component call opens a type, and the Field and Operation calls
// chained to it add its members. The strings are independent of the C++ names: a member can be
// renamed without touching the data, but a changed string no longer matches data written with the
// old one. Run state such as paused_ or showing_ stays out.
void RegisterGameUiTypes(engine::data::TypeRegistry& r) {
    r.Component<Pulse>("Pulse")
        .Field("amplitude", &Pulse::amplitude)
        .Field("period", &Pulse::period);
    // The progress value isn't offered as a field, since the late step works it out again from
    // target and finish.
    r.Component<ProgressBar>("ProgressBar")
        .Field("target", &ProgressBar::target)
        .Field("finish", &ProgressBar::finish)
        .Field("fill", &ProgressBar::fill);
    r.Component<ResultPanels>("ResultPanels")
        .Field("winPanel", &ResultPanels::winPanel)
        .Field("losePanel", &ResultPanels::losePanel)
        .Field("winTitle", &ResultPanels::winTitle)
        .Field("titlePrefix", &ResultPanels::titlePrefix)
        .Field("titleSuffix", &ResultPanels::titleSuffix)
        .Field("heartsText", &ResultPanels::heartsText)
        .Field("heartsPrefix", &ResultPanels::heartsPrefix)
        .Field("score", &ResultPanels::score)
        .Field("bank", &ResultPanels::bank)
        .Field("hits", &ResultPanels::hits)
        .Field("bonesText", &ResultPanels::bonesText)
        .Field("multiplierText", &ResultPanels::multiplierText)
        .Field("bankText", &ResultPanels::bankText)
        .Field("hudBank", &ResultPanels::hudBank)
        .Field("countDelay", &ResultPanels::countDelay)
        .Field("countSeconds", &ResultPanels::countSeconds)
        .Field("reasonText", &ResultPanels::reasonText)
        .Field("progressText", &ResultPanels::progressText)
        .Field("bestText", &ResultPanels::bestText);
    // Show isn't registered as an operation: one call sets held_, which nothing clears, and the
    // label stops following the record.
    r.Component<HeartBankLabel>("HeartBankLabel")
        .Field("gameData", &HeartBankLabel::gameData)
        .Field("bankName", &HeartBankLabel::bankName)
        .Field("label", &HeartBankLabel::label);
    // finish_placer.h only forward-declares EndBehaviours; the include of end_behaviours.h above
    // supplies the full type here.
    r.Component<FinishPlacer>("FinishPlacer")
        .Field("finishRig", &FinishPlacer::finishRig)
        .Field("markerName", &FinishPlacer::markerName)
        .Field("parkDistance", &FinishPlacer::parkDistance)
        .Field("endBehaviours", &FinishPlacer::endBehaviours)
        .Field("towerName", &FinishPlacer::towerName)
        .Operation("PlaceFinish", &FinishPlacer::PlaceFinish);
    // SetMuted takes the wanted state as an argument, while Toggle takes none and works it out
    // from the mixer.
    r.Component<MuteToggle>("MuteToggle")
        .Field("prefsKey", &MuteToggle::prefsKey)
        .Field("face", &MuteToggle::face)
        .Field("soundOnColor", &MuteToggle::soundOnColor)
        .Field("mutedColor", &MuteToggle::mutedColor)
        .Field("mutedMark", &MuteToggle::mutedMark)
        .Operation("Toggle", &MuteToggle::Toggle)
        .Operation("SetMuted", &MuteToggle::SetMuted);
    // The reaction to a lost focus needs no entry, because OnEnable subscribes FocusLost in code.
    r.Component<PauseMenu>("PauseMenu")
        .Field("pauseButton", &PauseMenu::pauseButton)
        .Field("panel", &PauseMenu::panel)
        .Field("continuePrompt", &PauseMenu::continuePrompt)
        .Operation("Pause", &PauseMenu::Pause)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("Continue", &PauseMenu::Continue)
        .Operation("Restart", &PauseMenu::Restart);
    // Data names a setting by these strings, so a value added to the enum needs a line here before
    // data can name it.
    r.Enum<FeelSetting>("FeelSetting", {
                                           {"Music", FeelSetting::Music},
                                           {"Effects", FeelSetting::Effects},
                                           {"Vibration", FeelSetting::Vibration},
                                           {"Shake", FeelSetting::Shake},
                                       });
    r.Component<SettingToggle>("SettingToggle")
        .Field("setting", &SettingToggle::setting)
        .Field("face", &SettingToggle::face)
        .Field("onText", &SettingToggle::onText)
        .Field("offText", &SettingToggle::offText)
        .Operation("Toggle", &SettingToggle::Toggle);
    // Show and Seen aren't offered to data; Introduces calls them from code, after finding the
    // board through CaptionBoard::Of.
    r.Component<CaptionBoard>("CaptionBoard")
        .Field("player", &CaptionBoard::player)
        .Field("distance", &CaptionBoard::distance)
        .Field("showTime", &CaptionBoard::showTime)
        .Field("panel", &CaptionBoard::panel);
    // The element string alone decides what counts as seen. Two templates sharing it share one
    // mark, so whichever shows first silences the other, even if their captions differ.
    r.Component<Introduces>("Introduces")
        .Field("element", &Introduces::element)
        .Field("caption", &Introduces::caption);
    // No operation is needed for the caption panel: CaptionBoard looks for a ScalePop on it and
    // calls Play itself.
    r.Component<ScalePop>("ScalePop")
        .Field("peak", &ScalePop::peak)
        .Field("time", &ScalePop::time)
        .Field("onTextChange", &ScalePop::onTextChange);
}
