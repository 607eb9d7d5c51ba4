#pragma once
// Loading the gameplay classes from designer data: a world with every type registered (the
// engine's, the template library's and the game's, in the program's order) and a content
// folder held in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "game/register.h"
#include "template/register.h"

namespace game_test {

class DesignerDataTest : public ::testing::Test {
protected:
    DesignerDataTest() {
        engine::data::TypeRegistry& registry = engine::data::TypeRegistry::Get();
        engine::RegisterAllEngineTypes(registry);
        Quorrin::RegisterTemplateTypes(registry);
        RegisterGameTypes(registry);
        engine::Log::SetConsoleEnabled(false);
        files = std::make_shared<engine::data::MemoryFileSource>();
        engine::InstallEngineSystems(world);
    }
    ~DesignerDataTest() override { engine::Log::SetConsoleEnabled(true); }

    /// Loads a template from the files added so far and makes a copy of it in the scene. The
    /// test fails on any load diagnostic (a misspelt field or operation is one).
    engine::GameObject* Instantiate(const std::string& path) {
        engine::data::Content& content = engine::data::Content::Attach(world, files);
        content.SetLogging(false);
        auto loaded = content.LoadTemplate(path);
        EXPECT_TRUE(loaded.ok());
        for (const auto& d : content.diagnostics()) ADD_FAILURE() << d.text;
        if (!loaded.ok()) return nullptr;
        return &world.Instantiate(*loaded.value());
    }

    std::shared_ptr<engine::data::MemoryFileSource> files;
    engine::World world;
};

}  // namespace game_test
