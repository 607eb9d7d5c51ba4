// Clips: sampling keys, clip time when looping or playing once, and the builder.

#include "engine/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/anim/anim_fixture.h"

namespace engine {
namespace {

using test::ExpectVec;

// The first key is not at zero and the spans differ in length, so the fraction must be taken
// within the span: at 1.25 s it is (1.25 - 1) / (2 - 1) = 0.25, giving y = 4 * 0.25 = 1.
TEST(AnimationTrack, SamplesLinearlyAndHoldsTheEnds) {
    const AnimationTrack track{"Leg",
                               AnimProperty::LocalPosition,
                               {{0.5f, {0, 0, 0}}, {1.0f, {10, 0, -2}}, {2.0f, {10, 4, -2}}}};
    struct Case {
        float time;
        glm::vec3 value;
        const char* why;
    };
    // NAN compares false with every number, so that row pins down where the key search ends up
    // when no comparison holds.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, "before the first key: the first key"},
        {0.75f, {5, 0, -1}, "halfway between the first two keys"},
        {1.0f, {10, 0, -2}, "on a key"},
        {1.25f, {10, 1, -2}, "a quarter into the second span"},
        {9.0f, {10, 4, -2}, "after the last key: the last key"},
        {NAN, {0, 0, 0}, "no time at all: the first key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectVec(c.value, track.Sample(c.time), 1e-6f);
    }
    // A track without keys must give exactly zero, hence the zero tolerance.
    ExpectVec({0, 0, 0}, AnimationTrack{}.Sample(1.0f), 0.0f);
}

TEST(AnimationClip, ClipTimeWrapsWhenLoopingAndStopsAtTheEndOtherwise) {
    // Only the key times matter here: the last one makes the clip 0.4 s long.
    const AnimationClip clip = ClipBuilder("Run").Position("", {{0.0f, {}}, {0.4f, {}}});
    struct Case {
        double seconds;
        bool loop;
        float clipTime;
    };
    // Looping takes off whole lengths, 1.3 - 3 * 0.4 = 0.1, and wraps negative time up from the
    // end, 0.4 - 0.1 = 0.3, where a plain fmod would stay negative. Playing once clamps to 0 and
    // 0.4.
    const Case cases[] = {{0.1, true, 0.1f},  {0.5, true, 0.1f},  {1.3, true, 0.1f},
                          {-0.1, true, 0.3f}, {0.5, false, 0.4f}, {-1.0, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.loop ? " looping" : " once"));
        EXPECT_NEAR(c.clipTime, clip.ClipTime(c.seconds, c.loop), 1e-6f);
    }
    EXPECT_EQ(0.0f, AnimationClip{}.ClipTime(3.0, true));  // an empty clip has no length
}

TEST(ClipBuilder, BuildsTracksWithSortedKeysAndTheLoopFlag) {
    // The scale keys are passed latest first, so the front key's time of 0 below shows that the
    // builder sorted them.
    const AnimationClip clip = ClipBuilder("Poop Crush")
                                   .Once()
                                   .Scale("", {{0.2f, {1.4f, 0.3f, 1.4f}}, {0.0f, {1, 1, 1}}})
                                   .Rotation("Legs/FrontLeft", {{0.0f, {}}, {0.5f, {30, 0, 0}}});
    EXPECT_EQ("Poop Crush", clip.name);
    EXPECT_FALSE(clip.loop);
    ASSERT_EQ(2u, clip.tracks.size());
    EXPECT_EQ(AnimProperty::LocalScale, clip.tracks[0].property);
    EXPECT_EQ(0.0f, clip.tracks[0].keys.front().time);
    EXPECT_EQ(AnimProperty::LocalRotation, clip.tracks[1].property);
    EXPECT_EQ("Legs/FrontLeft", clip.tracks[1].path);
    // The length comes from the track that ends last: rotation at 0.5 s, not scale at 0.2 s.
    EXPECT_FLOAT_EQ(0.5f, clip.Length());
}

}  // namespace
}  // namespace engine
