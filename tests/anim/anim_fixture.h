#pragma once
// Shared pieces of the animation tests: the script component and the log capture of
// tests/support, and vector comparisons.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "tests/support/log_capture.h"
#include "tests/support/script.h"

namespace engine::test {

inline void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace engine::test
