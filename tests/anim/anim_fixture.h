#pragma once
// Shared pieces of the animation tests: a component running test code in the per-frame steps,
// a captured log, and vector comparisons.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine::test {

// Runs test code in Update and LateUpdate, to act or look at a known point of a frame.
class Script : public Component {
public:
    std::function<void()> update;
    std::function<void()> late;

protected:
    void Update() override {
        if (update) update();
    }
    void LateUpdate() override {
        if (late) late();
    }
};

// Keeps warnings off the console and lets a test read them.
class Warnings {
public:
    Warnings() {
        Log::SetConsoleEnabled(false);
        sink_ = Log::AddSink([this](const LogRecord& r) {
            if (r.level != LogLevel::Info) texts.emplace_back(r.text);
        });
    }
    ~Warnings() {
        Log::RemoveSink(sink_);
        Log::SetConsoleEnabled(true);
    }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    std::vector<std::string> texts;

private:
    int sink_ = 0;
};

inline void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace engine::test
