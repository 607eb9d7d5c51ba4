// Hot reload on a copy of the shipped content: a saved change restarts the level with the new
// data; a broken file leaves the game as it was, with the problem on screen until it is fixed.

#include "app/hot_reload.h"

#include "app/start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/platform/folder_source.h"
#include "engine/ui/label.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the file and moves its modification time on, as a save a moment later would.
void Save(const fs::path& path, const std::string& text) {
    // The old time has to be read before the write, which stamps the file itself. A file that
    // doesn't exist yet counts from now.
    const auto before =
        fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type::clock::now();
    // The stream is a temporary, closed at the end of this statement, so its write can't disturb
    // the time set next.
    std::ofstream(path, std::ios::trunc) << text;
    // Counting from the previous time keeps quick saves of one file distinct: a broken save lands
    // 2 s after the original and the repair 4 s after it, however fast the test runs.
    fs::last_write_time(path, before + std::chrono::seconds(2));
}

class HotReloadTest : public ::testing::Test {
protected:
    HotReloadTest() {
        // The test's name is part of the path, so different tests edit different copies of the
        // content.
        folder =
            fs::temp_directory_path() /
            ("dogrun-reload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an interrupted run must go first, since the recursive copy below fails on
        // files that already exist.
        fs::remove_all(folder);
        fs::copy(DOGRUN_CONTENT_DIR, folder, fs::copy_options::recursive);
        engine::Log::SetConsoleEnabled(false);
        world = std::make_unique<engine::World>();
        current_.emplace(*world);
        world->SetPrefs(&prefs);
        dogrun::GameStart start;
        start.content = std::make_shared<engine::FolderSource>(folder.string());
        // Fatal assertions can't be used in a constructor, so a failed start is recorded and the
        // setup goes on.
        EXPECT_TRUE(dogrun::StartGame(*world, start).ok());
        world->GetSystem<engine::data::Content>()->SetLogging(false);
        EXPECT_TRUE(world->LoadSceneNow(1));
        driver = std::make_unique<engine::HeadlessDriver>(*world);
        // Both hooks are filled in before HotReload is constructed with them; they only log their
        // calls for the tests to compare.
        hooks.reloading = [this](const std::string& file) { reloaded.push_back(file); };
        hooks.holdAnalytics = [this](bool hold) { holds.push_back(hold); };
        reload = std::make_unique<dogrun::HotReload>(*world, folder.string(), "content", hooks);
        Steps(5);
    }
    // Teardown runs against construction: the reloader, driver and scope all refer to the world
    // and go before it, and the folder is deleted last. The console switch isn't tied to this
    // world, so it is turned back on for whatever test follows.
    ~HotReloadTest() override {
        reload.reset();
        driver.reset();
        current_.reset();
        world.reset();
        engine::Log::SetConsoleEnabled(true);
        fs::remove_all(folder);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            driver->Step();
            // Passing the same time point at each step means no time passes between polls, which
            // leaves the tests to pick the moment of a check with CheckNow.
            reload->Poll(std::chrono::steady_clock::time_point{});  // never a second later
        }
    }
    // The level template of level 1 with a marker object added at its top.
    void AddMarker(const std::string& name) {
        const fs::path file = folder / "templates/levels/Level1.json";
        std::string text = ReadText(file);
        // This must match the file's text exactly, spacing included. The marker goes in as first
        // child with a trailing comma, so the list needs at least one child already to stay valid
        // JSON.
        const std::string head = "{\"name\": \"Level 1\", \"children\": [";
        const std::size_t at = text.find(head);
        // A failure here returns from this helper only: the file stays unsaved and the calling
        // test carries on.
        ASSERT_NE(at, std::string::npos);
        text.insert(at + head.size(), "{\"name\": \"" + name + "\"},");
        Save(file, text);
    }
    // A missing panel, child or label gives an empty string, the same as a label without text.
    std::string PanelText() const {
        engine::GameObject* panel = world->FindByName("Content Problems");
        if (!panel) return {};
        engine::GameObject* text =
            panel->FindChild("Back") ? panel->FindChild("Back")->FindChild("Text") : nullptr;
        auto* label = text ? text->GetComponent<engine::Label>() : nullptr;
        return label ? label->text : std::string();
    }

    fs::path folder;
    engine::MemoryPrefStore prefs;
    std::unique_ptr<engine::World> world;
    std::optional<engine::World::Scope> current_;  // the test's own calls reach this world
    std::unique_ptr<engine::HeadlessDriver> driver;
    dogrun::HotReload::Hooks hooks;
    std::unique_ptr<dogrun::HotReload> reload;
    std::vector<std::string> reloaded;
    std::vector<bool> holds;
};

TEST_F(HotReloadTest, ASavedLevelRestartsWithItsNewData) {
    ASSERT_EQ(world->FindByName("Reload Marker"), nullptr);
    AddMarker("Reload Marker");
    reload->CheckNow();
    EXPECT_TRUE(reload->problems().empty());
    EXPECT_EQ(reloaded, std::vector<std::string>{"templates/levels/Level1.json"});
    // The hook has already reported the file, but the rebuilt level is looked for only after a few
    // frames.
    Steps(3);
    EXPECT_NE(world->FindByName("Reload Marker"), nullptr)
        << "the level was built again from the file";
    EXPECT_EQ(holds, (std::vector<bool>{true, false}))
        << "analytics held over the reload, then let go";

    // Nothing changed since: nothing happens.
    reloaded.clear();
    reload->CheckNow();
    EXPECT_TRUE(reloaded.empty());
}

TEST_F(HotReloadTest, ABrokenFileLeavesTheGameAsItWasAndShowsTheProblemUntilFixed) {
    const fs::path level = folder / "Levels/1.json";
    const std::string good = ReadText(level);
    // Kept to compare identity later: the same pointer means the scene wasn't reloaded.
    engine::GameObject* player = world->FindByName("Player");
    ASSERT_NE(player, nullptr);

    // Cut off after the comma, so the text fails as JSON before its contents matter.
    Save(level, "{\"type\": \"Level\", ");
    reload->CheckNow();
    ASSERT_FALSE(reload->problems().empty());
    // The path starts with the "content" label given to HotReload, not with the temporary folder.
    EXPECT_NE(reload->problems()[0].find("content/Levels/1.json"), std::string::npos)
        << reload->problems()[0];
    EXPECT_NE(reload->problems()[0].find("parse error"), std::string::npos)
        << reload->problems()[0];
    EXPECT_TRUE(reloaded.empty());
    Steps(3);
    EXPECT_EQ(world->FindByName("Player"), player) << "no scene load: the same dog plays on";
    EXPECT_NE(PanelText().find("content/Levels/1.json"), std::string::npos) << PanelText();

    // Another file saved while the first is still broken: still shown, still no reload.
    AddMarker("Reload Marker");
    // The marker's template is valid, but its change has to wait while the level file is broken.
    reload->CheckNow();
    EXPECT_FALSE(reload->problems().empty());
    EXPECT_TRUE(reloaded.empty());

    // Fixed: the panel goes and the level restarts with both changes.
    Save(level, good);
    // Only the level file changed since the last check, yet the marker must appear too, so the
    // change held back earlier can't be lost.
    reload->CheckNow();
    EXPECT_TRUE(reload->problems().empty());
    Steps(3);
    EXPECT_EQ(PanelText(), "");
    EXPECT_NE(world->FindByName("Reload Marker"), nullptr);
    EXPECT_NE(world->FindByName("Player"), player) << "the scene was loaded again";
}

}  // namespace
