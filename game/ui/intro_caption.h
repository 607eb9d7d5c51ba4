#pragma once
// Captions that name a new element the first time the player meets it ("Hydrants: steer
// around them"), once per element for good: what was shown is remembered in the preference
// store ("Seen.<element>" = "1"), so it never shows again, not after a restart either.
//
// Introduces sits on an element's template (the hydrant, the pipe, the tunnel's mouth...),
// so every level that places one brings its caption without a word in the level files:
//
//   {"type": "Introduces", "element": "Hydrant", "caption": "Hydrants: steer around them"}
//
// While the run is on (state Play), the first copy whose z comes within the board's
// `distance` ahead of the board's `player` asks the board to show its caption; every copy of
// an element already seen switches itself off at its next frame.
//
// CaptionBoard shows them, on an object of the game scene's canvas that stays active; its
// `panel` (a child with a Label, inactive at rest) pops in with its ScalePop (if it has one), stays `showTime` seconds of game time,
// then hides; captions asked for while one shows wait their turn, in order. The store is
// written when a caption starts showing; a write that fails is reported and the element still
// counts as seen until the game closes.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"

class CaptionBoard : public engine::Component {
public:
    /// The enabled board of the world, or nullptr (the last one enabled, if there are more).
    [[nodiscard]] static CaptionBoard* Of(engine::World& world);

    // --- Designer fields ---------------------------------------------------------------

    /// The dog, whose z the elements measure from.
    engine::Ref<engine::GameObject> player;
    /// World units ahead of the dog at which an element's caption shows.
    float distance = 32.0f;
    /// Seconds a caption stays.
    float showTime = 2.6f;
    /// The object shown and hidden (a child; the board's own object must stay active); its
    /// Label takes the caption.
    engine::Ref<engine::GameObject> panel;

    // --- Operations --------------------------------------------------------------------

    /// Whether the element's caption has been shown (this run or stored).
    [[nodiscard]] bool Seen(const std::string& element);
    /// Shows the caption now, or after those waiting; marks the element seen. Nothing for
    /// an element already seen.
    void Show(const std::string& element, const std::string& caption);
    /// The caption on screen, "" when none.
    [[nodiscard]] const std::string& showing() const { return showing_; }

    /// The preference store's key for an element.
    [[nodiscard]] static std::string PrefsKey(const std::string& element) {
        return "Seen." + element;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    [[nodiscard]] engine::GameObject& Panel();
    static inline engine::Ref<CaptionBoard> current_;
    void Next();

    // Elements read from the store (a handful a level, so a list), and whether seen.
    std::vector<std::pair<std::string, bool>> seen_;
    std::vector<std::string> queue_;  // captions waiting, the next first
    std::string showing_;
    double left_ = 0.0;
};

class Introduces : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The element's name, its key in the store.
    std::string element;
    std::string caption;

protected:
    void Update() override;
};
