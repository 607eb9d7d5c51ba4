// The ease names designer data may use: both spellings read into an Ease field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/load_context.h"
#include "engine/data/registry.h"
#include "engine/tween/ease.h"

namespace engine {
// Registers the engine and tween types, then reads each ease name through the field codec while a
// callback collects the diagnostics.
void RegisterTweenTypes(data::TypeRegistry& r);

namespace {

TEST(TweenDesignerData, EaseFieldsReadEitherSpellingAndRefuseOthers) {
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    data::RegisterEngineTypes(registry);
    RegisterTweenTypes(registry);

    std::vector<std::string> problems;
    data::LoadContext context("data/Test.json",
                              [&](const data::Diagnostic& d) { problems.push_back(d.text); });
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        for (const char* name : {EaseName(ease), EaseTweenyName(ease)}) {
            // The starting value always differs from the expected one, so a Read that returned
            // true without writing would be noticed.
            Ease read = ease == Ease::Linear ? Ease::OutQuad : Ease::Linear;
            EXPECT_TRUE(data::FieldCodec<Ease>::Read(nlohmann::json(name), read, context)) << name;
            EXPECT_EQ(ease, read) << name;
        }
    }
    EXPECT_TRUE(problems.empty());
    Ease read = Ease::Linear;
    EXPECT_FALSE(data::FieldCodec<Ease>::Read(nlohmann::json("Wobbly"), read, context));
    // The list was empty just before, so this single problem comes from "Wobbly".
    EXPECT_EQ(1u, problems.size());
}

}  // namespace
}  // namespace engine
