/*
 * Turns changes in the content folder into either a restart of the current scene or a list of
 * problems on screen. Poll ends a pending hold on analytics, puts back a lost panel and, when a
 * look is due, calls CheckNow, which has Validate try the files before the live Content is
 * touched. problems_ and failing_ carry a bad result from one look to the next and are emptied
 * once a check finds no errors. framesHeld_ ties a requested reload to the later Poll calls that
 * release the hold.
 */
#include "app/hot_reload.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/platform/folder_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

namespace dogrun {

namespace {

constexpr auto kLookEvery = std::chrono::seconds(1);
// Analytics stay held for this many frames after a reload is requested: the load happens at
// the end of the first, the new scene's objects start in the second.
constexpr int kFramesToStart = 2;
// The panel lists this many problems; the log has them all.
constexpr std::size_t kShownProblems = 4;

// The name must be longer than the ending itself, so a bare ".json" is refused and Validate, which
// cuts five characters off, is left with at least one: "a.json" gives "a".
bool IsJson(const std::string& file) {
    return file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0;
}

}  // namespace

// watch_ is built from the member root_, as the parameter has been moved from by then. This relies
// on root_ being declared before watch_ in the class.
HotReload::HotReload(engine::World& world, std::string root, std::string label, Hooks hooks)
    : world_(world),
      root_(std::move(root)),
      label_(std::move(label)),
      hooks_(std::move(hooks)),
      watch_(root_) {}

void HotReload::Poll(std::chrono::steady_clock::time_point now) {
    // A reload sets the count to 0, the next Poll makes it 1 and the one after makes it 2, which
    // ends the hold. Another reload in between starts again from 0.
    if (framesHeld_ >= 0 && ++framesHeld_ >= kFramesToStart) {
        framesHeld_ = -1;
        if (hooks_.holdAnalytics) hooks_.holdAnalytics(false);
    }
    // A scene load (a retry) takes the panel with it while the problems stay.
    if (!problems_.empty() && !panel_.Get()) ShowProblems();
    if (now - lastLook_ < kLookEvery) return;
    lastLook_ = now;
    CheckNow();
}

void HotReload::CheckNow() {
    std::vector<std::string> changed = watch_.Changes();
    if (changed.empty()) return;
    // Files of the last failed check are tried again even if only others changed. With A failing
    // and B saved, both are checked, so a good B cannot clear A's problem.
    std::vector<std::string> check = failing_;
    for (const std::string& file : changed) {
        if (IsJson(file) && std::find(check.begin(), check.end(), file) == check.end()) {
            check.push_back(file);
        }
    }
    std::vector<std::string> problems = Validate(check);
    if (!problems.empty()) {
        // Only messages that the previous check did not have are logged, so this must run before
        // problems_ is overwritten below.
        for (const std::string& p : problems) {
            if (std::find(problems_.begin(), problems_.end(), p) == problems_.end()) {
                engine::Log::Error("content", p);
            }
        }
        problems_ = std::move(problems);
        // The whole list is kept, files that loaded well included, because the messages are not
        // matched back to files here.
        failing_ = std::move(check);
        ShowProblems();
        return;
    }
    problems_.clear();
    failing_.clear();
    HideProblems();

    auto* content = world_.GetSystem<engine::data::Content>();
    if (!content) return;
    content->Reload();
    for (const std::string& file : changed) {
        if (hooks_.reloading) hooks_.reloading(file);
    }
    // The hold starts before the load is requested, so nothing the new scene does at its start can
    // come ahead of it.
    if (hooks_.holdAnalytics) hooks_.holdAnalytics(true);
    framesHeld_ = 0;
    world_.LoadScene(world_.activeScene().buildIndex());
}

std::vector<std::string> HotReload::Validate(const std::vector<std::string>& files) const {
    // A world of its own: what the check builds never runs and never touches the game's.
    engine::World scratch;
    auto source = std::make_shared<engine::FolderSource>(root_, label_);
    engine::data::Content& content = engine::data::Content::Attach(scratch, source);
    // CheckNow does the logging, once for each new message.
    content.SetLogging(false);
    for (const std::string& file : files) {
        const std::string path = file.substr(0, file.size() - 5);
        (void)content.LoadFile(path);  // a file that went is no problem of its own
    }
    // Returned by value, so the messages outlive the scratch world, which ends with this function.
    return content.errors();
}

void HotReload::ShowProblems() {
    HideProblems();
    engine::GameObject& panel = world_.CreateObject("Content Problems");
    panel.AddComponent<engine::Canvas>()->sortOrder = 10000;
    panel_ = engine::Ref<engine::GameObject>(&panel);

    engine::GameObject& back = world_.CreateObject("Back", &panel);
    auto* rect = back.AddComponent<engine::UIRect>();
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->size = {-40.0f, 560.0f};
    rect->anchoredPosition = {0.0f, -140.0f};
    auto* image = back.AddComponent<engine::Image>();
    image->color = engine::Color::FromHex(0x3A2C5A);
    image->shape = engine::ImageShape::RoundedRectangle;
    image->raycastTarget = false;

    std::string text = "Content problem: the game plays on as it was\n";
    for (std::size_t i = 0; i < problems_.size() && i < kShownProblems; ++i)
        text += "\n" + problems_[i];
    // With 6 problems the loop above lists 4 and this line adds "(and 2 more in the log)".
    if (problems_.size() > kShownProblems) {
        text += "\n(and " + std::to_string(problems_.size() - kShownProblems) + " more in the log)";
    }
    engine::GameObject& words = world_.CreateObject("Text", &back);
    auto* wordsRect = words.AddComponent<engine::UIRect>();
    wordsRect->anchorMin = {0.0f, 0.0f};
    wordsRect->anchorMax = {1.0f, 1.0f};
    wordsRect->size = {-60.0f, -50.0f};
    auto* label = words.AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = 36.0f;
    label->wordWrap = true;
    label->alignment = engine::TextAlignment::Left;
    label->verticalAlignment = engine::TextVerticalAlignment::Top;
    label->color = engine::Color::FromHex(0xFFFFFF);
}

void HotReload::HideProblems() {
    if (engine::GameObject* panel = panel_.Get()) world_.Destroy(*panel);
    panel_.Reset();
}

}  // namespace dogrun
