#pragma once
// The shipped game scene (build index 1) loaded from the content folder into a headless world,
// for the tests of the game screen that need the real wiring. Any error logged while a test
// runs fails it.
//
//   class MyTest : public ShippedGameScene<::testing::Test> {};
//   TEST_F(MyTest, Something) { driver->Step(); EXPECT_TRUE(Must("Player").activeSelf()); }

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/folder_source.h"
#include "game/register.h"
#include "template/register.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

template <class Base>
class ShippedGameScene : public Base {
protected:
    ShippedGameScene() {
        engine::data::TypeRegistry& registry = engine::data::TypeRegistry::Get();
        engine::RegisterAllEngineTypes(registry);
        Quorrin::RegisterTemplateTypes(registry);
        RegisterGameTypes(registry);
        engine::Log::SetConsoleEnabled(false);
        sink_ = engine::Log::AddSink([this](const engine::LogRecord& r) {
            if (r.level == engine::LogLevel::Error) errors.push_back(std::string(r.text));
        });
        Start();
    }
    /// A new run of the game: the world made again, the game scene loaded; the store stays.
    void Restart() {
        driver.reset();
        current_.reset();
        world.reset();
        Start();
    }
    ~ShippedGameScene() override {
        driver.reset();
        current_.reset();
        world.reset();
        engine::Log::RemoveSink(sink_);
        engine::Log::SetConsoleEnabled(true);
    }
    void TearDown() override {
        for (const std::string& e : errors) ADD_FAILURE() << "error logged: " << e;
    }

    /// The object at a path of names from a root of the loaded scenes, active or not.
    engine::GameObject* At(const std::string& path) const {
        std::stringstream parts(path);
        std::string name;
        std::getline(parts, name, '/');
        engine::GameObject* o = nullptr;
        for (const auto& scene : world->scenes()) {
            for (const auto& root : scene->roots()) {
                if (!root->IsDestroyed() && root->name() == name) o = root.get();
            }
        }
        while (o && std::getline(parts, name, '/')) o = o->FindChild(name);
        return o;
    }
    /// The same, throwing when there is no such object.
    engine::GameObject& Must(const std::string& path) const {
        engine::GameObject* o = At(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }

    engine::MemoryPrefStore prefs;
    std::vector<std::string> errors;
    std::unique_ptr<engine::World> world;
    engine::data::Content* content = nullptr;
    std::unique_ptr<engine::HeadlessDriver> driver;

private:
    void Start() {
        world = std::make_unique<engine::World>();
        current_.emplace(*world);
        world->SetPrefs(&prefs);
        engine::InstallEngineSystems(*world);
        content = &engine::data::Content::Attach(
            *world, std::make_shared<engine::FolderSource>(DOGRUN_CONTENT_DIR));
        content->SetLogging(false);
        EXPECT_TRUE(content->RegisterBuildScenes().ok());
        EXPECT_TRUE(world->LoadSceneNow(1));
        for (const auto& d : content->diagnostics()) ADD_FAILURE() << d.text;
        driver = std::make_unique<engine::HeadlessDriver>(*world);
    }

    int sink_ = 0;
    std::optional<engine::World::Scope> current_;  // the test's own calls reach this world
};
