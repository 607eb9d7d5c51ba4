/*
 * Elements poll the board each frame, and the board turns their requests into a queue of captions
 * shown one at a time on a single panel. A request passes through Seen, which caches the stored
 * answer, then Show, which marks and queues it, then Next, which moves the queue's front onto the
 * panel. Update counts the time down and calls Next again; an empty showing_ is the idle state.
 */
#include "game/ui/intro_caption.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/ui/label.h"
#include "game/player/game_settings.h"
#include "game/ui/scale_pop.h"

CaptionBoard* CaptionBoard::Of(engine::World& world) {
    CaptionBoard* board = current_.Get();
    return board && &board->world() == &world && !board->IsDestroyed() ? board : nullptr;
}

void CaptionBoard::OnEnable() {
    current_ = engine::Ref<CaptionBoard>(this);
}

void CaptionBoard::OnDisable() {
    // A board enabled later may have taken current_ over by now; resetting it without the check
    // would drop that live board.
    if (current_.Get() == this) current_.Reset();
}

engine::GameObject& CaptionBoard::Panel() {
    engine::GameObject* p = panel.Get();
    return p ? *p : gameObject();
}

bool CaptionBoard::Seen(const std::string& element) {
    // The store is read once per element and board; what Show marks holds from then on.
    for (const auto& [name, seen] : seen_) {
        if (name == element) return seen;
    }
    const bool stored = engine::Prefs().Get(PrefsKey(element)) == std::optional<std::string>("1");
    seen_.emplace_back(element, stored);
    return stored;
}

void CaptionBoard::Show(const std::string& element, const std::string& caption) {
    if (Seen(element)) return;
    // Seen, called above, has already added the element's entry, so this loop finds one to mark.
    for (auto& [name, seen] : seen_) {
        if (name == element) seen = true;
    }
    engine::Result<void> stored = engine::Prefs().Set(PrefsKey(element), "1");
    if (!stored) {
        engine::Log::Warning("game", "Couldn't store that \"" + element + "\" was introduced (" +
                                         stored.error() + ")");
    }
    queue_.push_back(caption);
    if (showing_.empty()) Next();
}

void CaptionBoard::Next() {
    engine::GameObject& p = Panel();
    if (queue_.empty()) {
        showing_.clear();
        p.SetActive(false);
        return;
    }
    showing_ = queue_.front();
    queue_.erase(queue_.begin());
    left_ = showTime;
    if (auto* label = p.GetComponent<engine::Label>()) label->SetText(showing_);
    p.SetActive(true);
    if (auto* pop = p.GetComponent<ScalePop>()) pop->Play();
}

void CaptionBoard::Update() {
    if (showing_.empty()) return;
    left_ -= world().deltaTimeExact();
    // The small tolerance ends the caption on the frame where the summed steps reach showTime but
    // leave a rounding remainder.
    if (left_ <= 1e-6) Next();
}

void Introduces::Update() {
    CaptionBoard* board = CaptionBoard::Of(world());
    if (!board || board->Seen(element)) {
        SetEnabled(false);
        return;
    }
    const GameSettings* settings = GameSettings::Instance();
    const engine::GameObject* dog = board->player.Get();
    if (!settings || settings->state != CharacterState::Play || !dog) return;
    const float ahead = transform().position().z - dog->transform().position().z;
    // With a distance of 32, an element at z 130 and the dog at 100 give 30, which shows; an
    // element already passed gives a negative number and stays silent.
    if (ahead < 0.0f || ahead > board->distance) return;
    board->Show(element, caption);
    SetEnabled(false);
}
