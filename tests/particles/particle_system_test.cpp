// Particle systems stepped by a headless world at exactly 1/60 s per frame.

#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/particles/particle_world.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// Drives particle systems frame by frame and compares live counts, positions, colours and sizes
// with values worked out from the frame time. Tests build systems through the fixture's Make,
// which configures them before activation, and then step the shared driver, since emission, ageing
// and motion happen inside a step. Calls such as Play and Emit show their particles after the next
// step, whereas Clear, deactivation and destruction are checked with no step between. Because the
// world keeps its frame count across the cases of a test, loops work with frame differences or a
// saved base.
constexpr double kFrame = World::kHeadlessFrameTime;

/// Runs a function in its Update of one chosen frame (to play a system mid-frame).
class CallInUpdate : public Component {
public:
    // The frame is a value of the world's own counter, not a number of frames from now.
    CallInUpdate(std::uint64_t frame, std::function<void()> f) : frame_(frame), f_(std::move(f)) {}

protected:
    void Update() override {
        // Equality makes the call happen in that one frame; a frame that has already passed would
        // never trigger it.
        if (world().frameCount() == frame_) f_();
    }

private:
    std::uint64_t frame_;
    std::function<void()> f_;
};

class ParticleTest : public ::testing::Test {
protected:
    ParticleTest() { Log::SetConsoleEnabled(false); }
    ~ParticleTest() override { Log::SetConsoleEnabled(true); }

    /// A system on a fresh object: configured while the object is inactive, so playOnEnable
    /// sees the configuration, then the object is activated unless `activate` is false.
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& configure,
                         bool activate = true) {
        GameObject& o = world.CreateObject("Effect");
        o.SetActive(false);
        auto* system = o.AddComponent<ParticleSystem>();
        // Long-lived, motionless particles unless a test says otherwise.
        system->rateOverTime = 0.0f;
        // 100 s is 6000 frames, longer than any run in these tests, so by default the live count
        // equals the number emitted.
        system->startLifetime = 100.0f;
        system->startSpeed = 0.0f;
        configure(*system);
        if (activate) o.SetActive(true);
        return system;
    }

    /// The frames (1-based) in which the live count grew, over `frames` frames.
    std::vector<int> EmissionFrames(const ParticleSystem& system, int frames) {
        // Births are seen as a rise in the live count, so a birth that coincides with a death
        // would be missed. Callers need particles that outlive the run. The numbers returned are
        // the world's frame counts, which the caller must make relative.
        std::vector<int> out;
        int last = system.particleCount();
        for (int f = 1; f <= frames; ++f) {
            driver.Step();
            if (system.particleCount() > last) out.push_back(static_cast<int>(world.frameCount()));
            last = system.particleCount();
        }
        return out;
    }

    engine::test::EngineWorld world;
    // Holds on to the world declared above it, so the order of these two members matters.
    HeadlessDriver driver{world};
};

TEST_F(ParticleTest, BurstOfThirtyIsLiveInTheNextSimulatedFrame) {
    ParticleSystem* s = Make([](ParticleSystem& p) { p.bursts = {{0.0f, 30}}; });
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->particleCount(), 0) << "nothing is emitted before the particle phase";
    driver.Step();
    EXPECT_EQ(s->particleCount(), 30);
    ASSERT_EQ(ParticleWorld::Of(world).systems().size(), 1u);
    EXPECT_EQ(ParticleWorld::Of(world).ParticleCount(), 30u);
    driver.Step(10);
    EXPECT_EQ(s->particleCount(), 30) << "a burst fires once per cycle";
}

TEST_F(ParticleTest, BurstsFireInTheFrameTheirTimeIsReached) {
    struct Case {
        const char* why;
        float burstTime;
        float duration;
        bool looping;
        std::uint64_t playInUpdateOf;  // 0: played before the first frame
        std::vector<int> frames;
    };
    // At 60 frames a second, 0.5 s is reached in frame 30. A system played in frame 3's update has
    // its clock advance from frame 4 on, so the same burst comes in frame 3 + 30 = 33. A looping
    // 0.5 s cycle lasts 30 frames: a burst at 0.25 s fires in 15, 45 and 75. A burst at time 0
    // fires in frame 1 and then in 30, 60 and 90, the frames in which the clock wraps.
    const Case cases[] = {
        {"time 0 fires in the first frame", 0.0f, 5.0f, false, 0, {1}},
        {"0.5 s is 30 frames of clock", 0.5f, 5.0f, false, 0, {30}},
        {"played in frame 3's update: time 0 in frame 3", 0.0f, 5.0f, false, 3, {3}},
        {"played in frame 3's update: its clock starts in frame 4", 0.5f, 5.0f, false, 3, {33}},
        {"a burst at the end of the duration still fires", 1.0f, 1.0f, false, 0, {60}},
        {"a burst past the duration never fires", 1.5f, 1.0f, false, 0, {}},
        {"looping: once per cycle", 0.25f, 0.5f, true, 0, {15, 45, 75}},
        {"looping: time 0 again as each cycle begins", 0.0f, 0.5f, true, 0, {1, 30, 60, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.bursts = {{c.burstTime, 1}};
            p.duration = c.duration;
            p.looping = c.looping;
            // A system that is to be played mid-frame must not have started by itself on
            // activation.
            p.playOnEnable = c.playInUpdateOf == 0;
        });
        if (c.playInUpdateOf != 0) {
            // Earlier cases have already advanced this world, so the target is offset by the
            // current count: at count 200, frame 3 of the case is 203.
            const std::uint64_t at = world.frameCount() + c.playInUpdateOf;
            s->gameObject().AddComponent<CallInUpdate>(at, [s] { s->Play(); });
        }
        const std::uint64_t base = world.frameCount();
        std::vector<int> frames = EmissionFrames(*s, 100);
        // Takes the same offset off again, so that each case can list its frames from 1.
        for (int& f : frames) f -= static_cast<int>(base);
        EXPECT_EQ(frames, c.frames);
        // Removes the system so that it does not go on emitting during the following cases.
        world.Destroy(s->gameObject());
    }
}

TEST_F(ParticleTest, RateOverTimeEmitsEvenly) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.rateOverTime = 10.0f;
        p.duration = 1.0f;
        p.looping = false;
    });
    struct Check {
        int frame;
        int count;
    };
    // The k-th particle is due at k / 10 s, that is in frame 6k.
    const Check checks[] = {{5, 0},  {6, 1},  {11, 1},  {12, 2},
                            {30, 5}, {59, 9}, {60, 10}, {120, 10}};
    int frame = 0;
    for (const Check& c : checks) {
        // The table holds running totals, so step by the difference: from frame 12 to frame 30 is
        // 18 steps.
        driver.Step(c.frame - frame);
        frame = c.frame;
        EXPECT_EQ(s->particleCount(), c.count) << "after frame " << c.frame;
    }
    EXPECT_FALSE(s->IsEmitting()) << "the one-second cycle is over";
    EXPECT_TRUE(s->IsPlaying()) << "its particles still live";
}

TEST_F(ParticleTest, LoopingRateCarriesAcrossCycles) {
    // Cycles of 0.11 s end part-way through frames: the rest of the frame counts towards the
    // next cycle, so no time (and no particle) is lost or doubled at the wraps.
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.rateOverTime = 10.0f;
        p.duration = 0.11f;
    });
    driver.Step(180);
    // 180 frames are 3 s, and 3 * 10 = 30. A cycle is worth 1.1 particles, so dropping the
    // fraction at the 27 wraps would leave the count short.
    EXPECT_EQ(s->particleCount(), 30);
}

TEST_F(ParticleTest, NeverMoreThanMaxParticles) {
    ParticleSystem* stream = Make([](ParticleSystem& p) {
        // Uncapped, 1000 per second living 0.5 s would level off near 500, so the cap of 50 is
        // what holds the count down.
        p.rateOverTime = 1000.0f;
        p.maxParticles = 50;
        p.startLifetime = 0.5f;
    });
    ParticleSystem* burst = Make([](ParticleSystem& p) {
        // The first burst fills the pool to 30 and its particles live for 100 s, so the second one
        // at 0.2 s finds no room.
        p.bursts = {{0.0f, 100}, {0.2f, 100}};
        p.maxParticles = 30;
    });
    int streamPeak = 0;
    for (int f = 0; f < 120; ++f) {
        driver.Step();
        ASSERT_LE(stream->particleCount(), 50) << "frame " << world.frameCount();
        ASSERT_LE(burst->particleCount(), 30) << "frame " << world.frameCount();
        streamPeak = std::max(streamPeak, stream->particleCount());
    }
    // Staying below the limit would also hold for a stream that hardly emits; the peak shows that
    // the limit is really reached.
    EXPECT_EQ(streamPeak, 50);
    EXPECT_EQ(burst->particleCount(), 30);
}

TEST_F(ParticleTest, CountsSetByCodeBeyondTheLimitsAreBounded) {
    // Designer data cannot ask for these (see the limits in the header); code can.
    ParticleSystem* huge = Make([](ParticleSystem& p) {
        p.maxParticles = 2000000000;
        // Each count is the largest 32-bit signed integer, so adding even two of them in that type
        // would overflow.
        p.bursts = {{0.0f, 2147483647}, {0.0f, 2147483647}, {0.0f, 2147483647}};
    });
    ParticleSystem* emitted = Make([](ParticleSystem& p) { p.looping = false; });
    driver.Step();
    EXPECT_EQ(huge->particleCount(), ParticleSystem::kMaxParticles)
        << "the pool is never larger than kMaxParticles; the bursts' sum does not overflow";
    // Here the limit is raised on a system that has already been through a step, and the two Emit
    // requests add up before the next one.
    emitted->maxParticles = 2000000000;
    emitted->Emit(2147483647);
    emitted->Emit(2147483647);
    driver.Step();
    EXPECT_EQ(emitted->particleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticleTest, ParticlesExpireAfterTheirLifetime) {
    struct Case {
        float lifetime;
        int framesSeen;
    };
    // Seen in lifetime × 60 frames, also for a lifetime the game holds as a 32-bit float.
    const Case cases[] = {{0.5f, 30}, {1.2f, 72}, {1.0f / 60.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("lifetime " + std::to_string(c.lifetime));
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.bursts = {{0.0f, 5}};
            p.startLifetime = c.lifetime;
            // Shorter than one frame, so emission ends in the first step and IsPlaying then
            // depends on the live particles alone.
            p.duration = 0.01f;
            p.looping = false;
        });
        // The frame of birth counts as the first one seen: with 0.5 s the particles are there
        // after step 30 and gone after step 31.
        driver.Step(c.framesSeen);
        EXPECT_EQ(s->particleCount(), 5);
        driver.Step();
        EXPECT_EQ(s->particleCount(), 0);
        EXPECT_FALSE(s->IsPlaying()) << "a finished one-shot system is no longer playing";
        world.Destroy(s->gameObject());
    }
}

TEST_F(ParticleTest, PlaysWhenItsObjectBecomesActive) {
    ParticleSystem* s = Make([](ParticleSystem& p) { p.bursts = {{0.0f, 4}}; }, false);
    driver.Step(3);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->particleCount(), 0) << "an inactive object emits nothing";

    s->gameObject().SetActive(true);
    driver.Step();
    EXPECT_EQ(s->particleCount(), 4);

    s->gameObject().SetActive(false);
    // There is no step in between, so SetActive itself has to clear the particles.
    EXPECT_EQ(s->particleCount(), 0) << "deactivation clears its particles";
    EXPECT_TRUE(ParticleWorld::Of(world).systems().empty());
    s->gameObject().SetActive(true);
    driver.Step();
    // Four rather than eight: nothing from before the deactivation comes back.
    EXPECT_EQ(s->particleCount(), 4) << "plays afresh on the next activation";

    ParticleSystem* manual = Make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 4}};
        p.playOnEnable = false;
    });
    driver.Step();
    EXPECT_EQ(manual->particleCount(), 0);
    manual->Play();
    driver.Step();
    EXPECT_EQ(manual->particleCount(), 4);
}

TEST_F(ParticleTest, AnInstantiatedEffectPlaysAtOnce) {
    GameObject& effect = world.CreateTemplate("Sparkle");
    auto* original = effect.AddComponent<ParticleSystem>();
    original->bursts = {{0.0f, 12}};
    // Turns off the continuous rate so that the burst alone decides the count. This system does
    // not go through Make, so its other settings keep the component's defaults.
    original->rateOverTime = 0.0f;
    driver.Step(2);
    EXPECT_EQ(original->particleCount(), 0) << "a template never runs";

    GameObject& copy = world.Instantiate(effect, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    auto* s = copy.GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    driver.Step();
    ASSERT_EQ(s->particleCount(), 12);
    // A new particle is still exactly at the emitter after the step that bore it; motion begins
    // with the next step.
    EXPECT_EQ(s->particles()[0].position, glm::vec3(1, 2, 3));

    world.Destroy(copy);
    EXPECT_TRUE(ParticleWorld::Of(world).systems().empty())
        << "a system leaves the simulation when its destruction is requested";
}

TEST_F(ParticleTest, OnlyBusySystemsAreSimulatedAndACopyOfAPlayingOneKeepsPlaying) {
    // Idle systems are left out of the simulation; each must come back the moment it has
    // something to do, and a copy of a live, playing system arrives playing.
    ParticleSystem* idle = Make([](ParticleSystem& p) { p.playOnEnable = false; });
    // 60 per second is one particle per frame, so counts can be read as frames.
    ParticleSystem* playing = Make([](ParticleSystem& p) { p.rateOverTime = 60.0f; });
    driver.Step(5);
    EXPECT_EQ(idle->particleCount(), 0);
    EXPECT_EQ(playing->particleCount(), 5);

    GameObject& copy = world.Instantiate(playing->gameObject());
    auto* copied = copy.GetComponent<ParticleSystem>();
    ASSERT_NE(copied, nullptr);
    // The comparison starts from whatever count the copy arrives with, so the test does not depend
    // on whether live particles are copied too.
    const int copiedAtFirst = copied->particleCount();
    driver.Step(3);
    EXPECT_EQ(copied->particleCount(), copiedAtFirst + 3) << "the copy goes on emitting";
    EXPECT_EQ(playing->particleCount(), 8);

    idle->Emit(4);
    driver.Step();
    EXPECT_EQ(idle->particleCount(), 4) << "an idle system told to emit is simulated";
    idle->Clear();
    // Steps with nothing live and nothing to emit, so the system is idle again before Play.
    driver.Step(3);
    idle->Play();
    // Setting the rate after Play is early enough, because emission waits for the step.
    idle->rateOverTime = 60.0f;
    driver.Step(2);
    EXPECT_EQ(idle->particleCount(), 2) << "played after going idle, it is simulated again";
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinish) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.rateOverTime = 60.0f;
        p.startLifetime = 0.5f;
    });
    driver.Step(40);
    const int live = s->particleCount();
    // At one birth per frame and a life of 30 frames, 40 steps leave the 30 youngest alive.
    ASSERT_EQ(live, 30);

    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsEmitting());
    EXPECT_TRUE(s->IsAlive());
    // The births were one frame apart, so the deaths are too, and the count reaches 0 at f = 30.
    for (int f = 1; f <= 30; ++f) {
        driver.Step();
        EXPECT_EQ(s->particleCount(), live - f) << "one dies each frame, none is born";
    }
    EXPECT_FALSE(s->IsAlive());

    s->Play();
    driver.Step(6);
    EXPECT_EQ(s->particleCount(), 6) << "a stopped system plays again";
}

TEST_F(ParticleTest, PlayRestartsOnlyOnceTheEmissionIsOver) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 3}};
        p.duration = 0.5f;
        p.looping = false;
    });
    // The cycle lasts 30 frames, so Play after 10 falls inside it. Had it restarted the clock, the
    // burst would have fired again and the count below would be 6.
    driver.Step(10);
    s->Play();  // still emitting: ignored
    driver.Step(10);
    EXPECT_EQ(s->particleCount(), 3);
    // 40 frames have now run, past the end of the 30-frame cycle.
    driver.Step(20);
    ASSERT_FALSE(s->IsEmitting());
    s->Play();
    driver.Step();
    EXPECT_EQ(s->particleCount(), 6) << "the old particles stay, a new burst joins them";

    s->Clear();
    EXPECT_EQ(s->particleCount(), 0);
    // The burst of the second play has already fired, so these five are all that the next step
    // adds.
    s->Emit(5);
    driver.Step();
    EXPECT_EQ(s->particleCount(), 5) << "Emit adds particles whether playing or not";
}

TEST_F(ParticleTest, GravityMovesParticlesByTheExactKinematicAmount) {
    struct Case {
        const char* why;
        float speed;    // straight up
        float gravity;  // down
    };
    const Case cases[] = {
        {"dropped from rest", 0.0f, 9.81f},
        {"thrown up", 5.0f, 9.81f},
        {"negative gravity floats up", 0.0f, -2.0f},
        {"no gravity: constant speed", 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.bursts = {{0.0f, 1}};
            // With no spread the velocity is purely vertical, which is why x and z can be compared
            // exactly below.
            p.coneAngle = 0.0f;
            p.startSpeed = c.speed;
            p.gravity = c.gravity;
            p.looping = false;
        });
        s->transform().SetPosition({2.0f, 10.0f, 4.0f});
        // This step only places the particle, so n further steps mean exactly n frames of motion.
        driver.Step();
        ASSERT_EQ(s->particleCount(), 1);
        const glm::vec3 start = s->particles()[0].position;
        EXPECT_EQ(start, glm::vec3(2.0f, 10.0f, 4.0f));
        int done = 0;
        for (int n : {1, 30, 90}) {
            driver.Step(n - done);
            done = n;
            const double t = n * kFrame;
            // The closed form tells exact integration from a simple stepwise sum. Dropped from
            // rest for 30 frames, the fall is 0.5 * 9.81 * 0.25 = 1.226; updating the velocity
            // first and then moving by it would give about 1.267, far outside the tolerance.
            const double expected = c.speed * t - 0.5 * c.gravity * t * t;
            const Particle& p = s->particles()[0];
            EXPECT_NEAR(p.position.y - start.y, expected, 1e-4) << "after " << n << " frames";
            EXPECT_NEAR(p.velocity.y, c.speed - c.gravity * t, 1e-4);
            EXPECT_EQ(p.position.x, start.x);
            EXPECT_EQ(p.position.z, start.z);
        }
        world.Destroy(s->gameObject());
    }
}

TEST_F(ParticleTest, ParticlesStayInWorldSpaceWhenTheEmitterMoves) {
    ParticleSystem* s = Make([](ParticleSystem& p) { p.bursts = {{0.0f, 1}, {0.5f, 1}}; });
    driver.Step();
    s->transform().SetPosition({5.0f, 0.0f, 0.0f});
    // With the step above this makes 30 frames, the frame in which the 0.5 s burst fires, now from
    // the moved emitter.
    driver.Step(29);
    ASSERT_EQ(s->particleCount(), 2);
    EXPECT_EQ(s->particles()[0].position, glm::vec3(0.0f));
    EXPECT_EQ(s->particles()[1].position, glm::vec3(5.0f, 0.0f, 0.0f));
}

TEST_F(ParticleTest, DirectionsFollowTheShapeAroundTheLocalUp) {
    struct Case {
        const char* why;
        ParticleShape shape;
        float coneAngle;
        float minCosToUp;  // every direction at least this close to the local up
        bool bothSides;    // some directions go against the local up
    };
    // The bound is the cosine of the widest angle allowed: about 0.866 for 30 degrees and 0 for a
    // hemisphere. For the sphere -1 excludes nothing, so bothSides is the check that counts there.
    const Case cases[] = {
        {"a 30 degree cone", ParticleShape::Cone, 30.0f, std::cos(glm::radians(30.0f)), false},
        {"a straight jet", ParticleShape::Cone, 0.0f, 0.99999f, false},
        {"a hemisphere", ParticleShape::Hemisphere, 0.0f, 0.0f, false},
        {"a sphere", ParticleShape::Sphere, 0.0f, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.bursts = {{0.0f, 400}};
            p.shape = c.shape;
            p.coneAngle = c.coneAngle;
            p.startSpeed = 2.0f;
        });
        // Turned so that its local up is world -x.
        s->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        driver.Step();
        const glm::vec3 up(-1.0f, 0.0f, 0.0f);
        float lowest = 1.0f;
        for (const Particle& p : s->particles()) {
            EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
            // Keeps the direction furthest from up; if that one is within the bound, all 400 are.
            lowest = std::min(lowest, glm::dot(glm::normalize(p.velocity), up));
        }
        EXPECT_GE(lowest, c.minCosToUp - 1e-5f);
        EXPECT_EQ(lowest < 0.0f, c.bothSides);
        world.Destroy(s->gameObject());
    }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto confetti = [](int seed) {
        // The seed is captured by value because the returned function outlives this call.
        return [seed](ParticleSystem& p) {
            p.bursts = {{0.0f, 50}};
            p.startSpeed = 6.0f;
            // Randomness in speed, size, direction, start point and colour brings the random draws
            // into the fields compared below.
            p.speedRandomness = 0.5f;
            p.sizeRandomness = 0.5f;
            p.gravity = 9.81f;
            p.coneAngle = 45.0f;
            p.radius = 0.5f;
            p.startColors = {Color::FromHex(0xE84A5F), Color::FromHex(0x7BC8F6)};
            p.randomSeed = seed;
        };
    };
    ParticleSystem* a = Make(confetti(7));
    ParticleSystem* b = Make(confetti(7));
    ParticleSystem* other = Make(confetti(8));
    driver.Step(20);
    ASSERT_EQ(a->particleCount(), 50);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const Particle& pa = a->particles()[static_cast<std::size_t>(i)];
        const Particle& pb = b->particles()[static_cast<std::size_t>(i)];
        // Exact equality is intended: equal seeds must lead to the same draws in the same order.
        EXPECT_EQ(pa.position, pb.position);
        EXPECT_EQ(pa.size, pb.size);
        EXPECT_EQ(pa.color, pb.color);
        // One differing position is enough, as different seeds need not differ in every particle.
        if (pa.position != other->particles()[static_cast<std::size_t>(i)].position) differs = true;
    }
    EXPECT_TRUE(differs) << "another seed gives other particles";
}

TEST_F(ParticleTest, ColourAndSizeFollowTheParticleLife) {
    const Color red = Color::FromHex(0xE84A5F);
    const Color blue = Color::FromHex(0x7BC8F6);
    ParticleSystem* s = Make([&](ParticleSystem& p) {
        p.bursts = {{0.0f, 40}};
        p.startLifetime = 1.0f;
        p.startSize = 0.4f;
        p.startColors = {red, blue};
        p.colorOverLifetime = Gradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
        p.sizeOverLifetimeStart = 1.0f;
        p.sizeOverLifetimeEnd = 0.0f;
    });
    driver.Step();
    int reds = 0;
    for (const Particle& p : s->particles()) {
        // In the frame of birth the lifetime gradient and size factor are still at their start,
        // white and 1, so colour and size are the starting values.
        EXPECT_TRUE(p.color == red || p.color == blue);
        EXPECT_FLOAT_EQ(p.size, 0.4f);
        if (p.color == red) ++reds;
    }
    EXPECT_GT(reds, 0);
    EXPECT_LT(reds, 40) << "both colours are picked";

    driver.Step(30);  // half-way through a one-second life
    for (const Particle& p : s->particles()) {
        // 30 frames are 0.5 s of a 1 s life: alpha runs from 1 to 0 and stands at 0.5, and size is
        // 0.4 * 0.5 = 0.2. The gradient stays white, so red keeps its starting value.
        EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
        EXPECT_EQ(p.color.r, p.startColor.r);
        EXPECT_NEAR(p.size, 0.2f, 1e-5f);
    }
}

TEST_F(ParticleTest, SimulatingAllocatesNothing) {
    Make([](ParticleSystem& p) {
        // 10 births per frame with a life of 30 frames settle at about 300 live particles, well
        // within the 60 warm-up steps.
        p.rateOverTime = 600.0f;
        p.startLifetime = 0.5f;
        p.startSpeed = 3.0f;
        p.gravity = 9.81f;
        p.colorOverLifetime = Gradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
        p.sizeOverLifetimeEnd = 0.0f;
    });
    driver.Step(60);  // the pool is full and particles die as fast as they are born
    // Opened after the warm-up, so that allocations made while the pool grows are not counted.
    test::CountAllocations probe;
    driver.Step(60);
    EXPECT_EQ(probe.count(), 0u);
}

}  // namespace
}  // namespace engine
