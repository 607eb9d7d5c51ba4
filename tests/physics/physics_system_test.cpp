// Contacts through the frame loop: which steps and frames report, what switching colliders
// and objects off, on and away does to them, the order of delivery, guarded hooks, colliders
// that follow their objects' scale and size, and identical runs.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "physics_fixture.h"
#include "tests/support/alloc_counter.h"

namespace physics_test {
namespace {

// --- A box on a kinematic body through trigger gates ------------------------------------

// The dog: a 1 m solid box on a kinematic body at z = speed · 0.02 · k in step k (moved in
// FixedUpdate), through one static trigger gate 3 m wide, `thickness` deep, centred at
// (gateX, 0, gateZ). Steps predicted by hand: the box overlaps while
// |z - gateZ| <= 0.5 + thickness / 2 (and the gate's x range reaches the box).
struct GateCase {
    const char* reason;
    float speed;
    float gateX;
    float gateZ;
    float thickness;
    int enter;  // 0: no contact at all
    int exit;
};

TEST(Gates, BoxOnAKinematicBodyEntersStaysAndExitsInThePredictedFrames) {
    const GateCase cases[] = {
        {"a 1 m gate at 10 m/s: z in [4.1, 6.1] at steps 21..30", 10, 0, 5.1f, 1.0f, 21, 31},
        {"a thin gate at 10 m/s: z in [2.52, 3.62] at steps 13..18", 10, 0, 3.07f, 0.1f, 13, 19},
        {"a thin gate at 60 m/s: no step ends inside, the sweep of step 6 passes through it", 60, 0,
         6.6f, 0.1f, 6, 7},
        {"inside from the start: steps 1..4", 10, 0, 0.3f, 0.2f, 1, 5},
        {"a gate beside the lane (x from 1.1) is never touched", 10, 2.6f, 5.1f, 1.0f, 0, 0},
        {"3 m per step is a teleport, not swept: the thin gate is jumped over", 150, 0, 4.5f, 0.1f,
         0, 0},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.reason);
        PhysicsScene s;
        GameObject& gate = s.Object("Gate", {c.gateX, 0, c.gateZ});
        s.Box(gate, {3, 1, c.thickness}, true);
        GameObject& dog = s.Object("Dog", {0, 0, 0});
        s.Box(dog, {1, 1, 1}, false);
        s.Body(dog, true);
        s.Drive(dog, {0, 0, 0}, {0, 0, c.speed});
        s.Listen(dog);
        s.Frames(60);  // 50 steps
        const std::vector<std::string> expected =
            c.enter == 0 ? std::vector<std::string>{} : Passage("Dog", "Gate", c.enter, c.exit);
        EXPECT_EQ(s.contacts.lines(), expected) << Lines(s.contacts.lines());
        EXPECT_TRUE(s.log.Errors().empty());
    }
}

// --- Switched off inside a volume, and back on ---------------------------------------------

// The dog stands still inside a big static trigger ("Volume", a child of "Zone"). Whatever
// takes one side out of the world ends the contact without an exit and silences it; bringing
// it back gives a new entry in the next step.
struct SwitchRig {
    GameObject* zone;
    GameObject* volume;
    GameObject* dog;
};
struct SwitchCase {
    const char* reason;
    void (*set)(const SwitchRig& rig, bool on);
};

TEST(SwitchedOff, InsideAVolumeEndsWithoutExitAndBackOnEntersAgain) {
    const SwitchCase cases[] = {
        {"the dog's collider disabled",
         [](const SwitchRig& r, bool on) { r.dog->GetComponent<Collider>()->SetEnabled(on); }},
        {"the volume's collider disabled",
         [](const SwitchRig& r, bool on) { r.volume->GetComponent<Collider>()->SetEnabled(on); }},
        {"the dog's object deactivated", [](const SwitchRig& r, bool on) { r.dog->SetActive(on); }},
        {"the volume's parent deactivated",
         [](const SwitchRig& r, bool on) { r.zone->SetActive(on); }},
        {"the dog's body disabled: its box turns static, and statics never meet triggers",
         [](const SwitchRig& r, bool on) { r.dog->GetComponent<Rigidbody>()->SetEnabled(on); }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.reason);
        PhysicsScene s;
        GameObject& zone = s.Object("Zone", {0, 0, 0});
        GameObject& volume = s.Object("Volume", {0, 0, 0}, &zone);
        s.Box(volume, {4, 4, 4}, true);
        s.Listen(volume);
        GameObject& dog = s.Object("Dog", {0, 0, 0});
        s.Box(dog, {1, 1, 1}, false);
        s.Body(dog, true);
        s.Listen(dog);
        const SwitchRig rig{&zone, &volume, &dog};

        s.Frames(3);  // steps 1 (frame 2) and 2 (frame 3)
        c.set(rig, false);
        s.Frames(3);  // frames 4..6: steps 3..5, nothing
        c.set(rig, true);
        s.Frames(2);  // frame 7 has no step; step 6 in frame 8 enters again
        const std::vector<std::pair<std::string, std::string>> both = {{"Volume", "Dog"},
                                                                       {"Dog", "Volume"}};
        std::vector<std::string> expected = Passage(both, 1, 3);
        expected.resize(expected.size() - 2);  // no exit
        for (const std::string& line : Passage(both, 6, 7)) {
            if (line.find("Exit") == std::string::npos) expected.push_back(line);
        }
        EXPECT_EQ(s.contacts.lines(), expected) << Lines(s.contacts.lines());
    }
}

TEST(SwitchedOff, BackOnAColliderTakesThePlaceAndSizeItWasGivenWhileOff) {
    // A collider is off for a while (the dog's after a hit) while its object goes on being
    // moved and its box resized; switched back on, it is where and as large as it is now.
    // The thin gate spans z 3.05..3.15; the dog's 1 m box at z 0 is far from it.
    struct Case {
        const char* reason;
        bool gateOff;  // else the dog's box is off
        void (*whileOff)(GameObject& gate, GameObject& dog, BoxCollider& dogBox);
    };
    const Case cases[] = {
        {"the dog moved to z 2.8 (2.3..3.3)", false,
         [](GameObject&, GameObject& dog, BoxCollider&) {
             dog.transform().SetPosition({0, 0, 2.8f});
         }},
        {"the dog's box stretched to 7 m (-0.5..6.5)", false,
         [](GameObject&, GameObject&, BoxCollider& box) {
             box.SetSize({1, 1, 7});
             box.SetCenter({0, 0, 3});
         }},
        {"the static gate moved over the dog", true,
         [](GameObject& gate, GameObject&, BoxCollider&) {
             gate.transform().SetPosition({0, 0, 0.3f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        PhysicsScene s;
        GameObject& gate = s.Object("Gate", {0, 0, 3.1f});
        BoxCollider& gateBox = s.Box(gate, {3, 1, 0.1f}, true);
        GameObject& dog = s.Object("Dog", {0, 0, 0});
        BoxCollider& dogBox = s.Box(dog, {1, 1, 1}, false);
        s.Body(dog, true);
        s.Listen(dog);
        BoxCollider& off = c.gateOff ? gateBox : dogBox;
        off.SetEnabled(false);
        s.Frames(3);
        c.whileOff(gate, dog, dogBox);
        s.Frames(3);  // steps 3..5
        EXPECT_TRUE(s.contacts.lines().empty());
        off.SetEnabled(true);
        s.Frames(2);  // step 6 in frame 8
        EXPECT_EQ(s.contacts.lines(), (std::vector<std::string>{"8 Dog OnTriggerEnter Gate",
                                                                "8 Dog OnTriggerStay Gate"}))
            << Lines(s.contacts.lines());
    }
}

// --- Callbacks that destroy or switch off ----------------------------------------------------

TEST(Callbacks, DestroyedObjectsLoseTheirLaterEventsButABegunEventReachesEveryone) {
    // Three bones side by side, entered by the dog in the same step (step 13, frame 16), so
    // their pairs are delivered in the bones' creation order: B1, B2, B3.
    //  - B1: the dog's first component destroys it on entry, and B3 with it;
    //  - B2: destroys itself in its own entry, before the dog has heard it;
    //  - B3: gone before its turn, so never heard of.
    PhysicsScene s;
    GameObject* bones[3];
    const float xs[3] = {-0.4f, 0.0f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        bones[i] = &s.Object("B" + std::to_string(i + 1), {xs[i], 0, 3.07f});
        s.Box(*bones[i], {0.3f, 0.3f, 0.1f}, true);
        s.Listen(*bones[i]);
    }
    s.Listen(*bones[1]).onEnter = [](Listener& self, Collider&) {
        self.world().Destroy(self.gameObject());
    };
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Drive(dog, {0, 0, 0}, {0, 0, 10});
    s.Listen(dog, "Eater").onEnter = [&](Listener& self, Collider& other) {
        if (other.gameObject().name() != "B1") return;
        self.world().Destroy(other.gameObject());
        self.world().Destroy(*bones[2]);
    };
    s.Listen(dog, "Counter");
    const engine::Ref<GameObject> b1 = bones[0];
    const engine::Ref<GameObject> b2 = bones[1];
    s.Frames(30);  // the dog goes on to step 25, well past the bones

    EXPECT_EQ(s.contacts.lines(), (std::vector<std::string>{
                                      "16 B1 OnTriggerEnter Dog",
                                      "16 Eater OnTriggerEnter B1",
                                      "16 Counter OnTriggerEnter B1",
                                      "16 B2 OnTriggerEnter Dog",
                                      "16 B2 OnTriggerEnter Dog",
                                      "16 Eater OnTriggerEnter B2",
                                      "16 Counter OnTriggerEnter B2",
                                  }))
        << Lines(s.contacts.lines());
    EXPECT_FALSE(b1) << "destroyed in the frame of the contact";
    EXPECT_FALSE(b2);
}

TEST(Callbacks, ACollidersOwnSwitchOffStillLetsTheOtherSideHearTheEvent) {
    // A hand's volume switches its collider off in its own exit; the dog still hears that
    // exit. At the finish the dog switches its own collider off on entering "Final": the rest
    // of that event still reaches it, then nothing more does — not Final's stay, not the bone
    // lying in the same place (created after Final, so delivered after it), no exits.
    PhysicsScene s;
    GameObject& hand = s.Object("Hand", {0, 0, 3.07f});
    s.Box(hand, {3, 1, 0.1f}, true);  // steps 13..18, as the thin gate above
    s.Listen(hand).onExit = [](Listener& self, Collider&) {
        self.gameObject().GetComponent<Collider>()->SetEnabled(false);
    };
    GameObject& finish = s.Object("Final", {0, 0, 5.1f});
    s.Box(finish, {3, 1, 1}, true);  // from step 21
    GameObject& bone = s.Object("Bone", {0, 0, 5.1f});
    s.Box(bone, {0.3f, 0.3f, 1}, true);  // the same steps
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    BoxCollider& dogBox = s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Drive(dog, {0, 0, 0}, {0, 0, 10});
    s.Listen(dog).onEnter = [&dogBox](Listener&, Collider& other) {
        if (other.gameObject().name() == "Final") dogBox.SetEnabled(false);
    };
    s.Listen(dog, "Dog2");
    s.Frames(60);

    std::vector<std::string> expected =
        Passage({{"Hand", "Dog"}, {"Dog", "Hand"}, {"Dog2", "Hand"}}, 13, 19);
    expected.push_back("26 Dog OnTriggerEnter Final");
    expected.push_back("26 Dog2 OnTriggerEnter Final");
    EXPECT_EQ(s.contacts.lines(), expected) << Lines(s.contacts.lines());
    EXPECT_FALSE(dogBox.IsInWorld());
    EXPECT_FALSE(hand.GetComponent<Collider>()->IsInWorld());
}

// --- Order of delivery -----------------------------------------------------------------------

TEST(Delivery, PairsByWhenTheyBeganTriggersObjectFirstComponentsInOrder) {
    // Statics, created in this order: T1 (z 4.1), T2 (z 3.1), Right and Left (both z 5.9, one
    // each side of the lane, too far out for the nose). Then the dog — a 1 m box on a
    // kinematic body, z = 0.2k, with two listeners A and B — and its child Nose, a trigger
    // sphere (r 0.3) 0.8 m ahead, on the dog's body. Thin 0.2 m gates. By hand:
    //   T2 & Nose 10..13 (exit 14)  T2 & box 13..18 (exit 19)
    //   T1 & Nose 15..18 (exit 19)  T1 & box 18..23 (exit 24)  Right, Left & box 27..32
    // Two triggers (T2 & Nose): the older, T2, is first. The Nose's contacts go to the Nose,
    // not to the dog whose body it is on.
    PhysicsScene s;
    auto gate = [&s](const char* name, glm::vec3 at, glm::vec3 size) {
        GameObject& o = s.Object(name, at);
        s.Box(o, size, true);
        s.Listen(o);
    };
    gate("T1", {0, 0, 4.1f}, {3, 1, 0.2f});
    gate("T2", {0, 0, 3.1f}, {3, 1, 0.2f});
    gate("Right", {1.15f, 0, 5.9f}, {1.6f, 1, 0.2f});
    gate("Left", {-1.15f, 0, 5.9f}, {1.6f, 1, 0.2f});
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Drive(dog, {0, 0, 0}, {0, 0, 10});
    s.Listen(dog, "Dog:A");
    s.Listen(dog, "Dog:B");
    GameObject& nose = s.Object("Nose", {0, 0, 0.8f}, &dog);
    s.Sphere(nose, 0.3f, true);
    s.Listen(nose);
    s.Frames(45);  // 37 steps

    struct StepLines {
        int step;
        std::vector<const char*> lines;  // without the frame number
    };
    const StepLines table[] = {
        {10,
         {"T2 OnTriggerEnter Nose", "Nose OnTriggerEnter T2",  //
          "T2 OnTriggerStay Nose", "Nose OnTriggerStay T2"}},
        {13,
         {"T2 OnTriggerStay Nose", "Nose OnTriggerStay T2",  // the older pair first
          "T2 OnTriggerEnter Dog", "Dog:A OnTriggerEnter T2", "Dog:B OnTriggerEnter T2",
          "T2 OnTriggerStay Dog", "Dog:A OnTriggerStay T2", "Dog:B OnTriggerStay T2"}},
        {14,
         {"T2 OnTriggerExit Nose", "Nose OnTriggerExit T2",  //
          "T2 OnTriggerStay Dog", "Dog:A OnTriggerStay T2", "Dog:B OnTriggerStay T2"}},
        {18,
         {"T2 OnTriggerStay Dog", "Dog:A OnTriggerStay T2", "Dog:B OnTriggerStay T2",
          "T1 OnTriggerStay Nose", "Nose OnTriggerStay T1",  //
          "T1 OnTriggerEnter Dog", "Dog:A OnTriggerEnter T1", "Dog:B OnTriggerEnter T1",
          "T1 OnTriggerStay Dog", "Dog:A OnTriggerStay T1", "Dog:B OnTriggerStay T1"}},
        {19,
         {"T2 OnTriggerExit Dog", "Dog:A OnTriggerExit T2", "Dog:B OnTriggerExit T2",
          "T1 OnTriggerExit Nose", "Nose OnTriggerExit T1",  //
          "T1 OnTriggerStay Dog", "Dog:A OnTriggerStay T1", "Dog:B OnTriggerStay T1"}},
        {24, {"T1 OnTriggerExit Dog", "Dog:A OnTriggerExit T1", "Dog:B OnTriggerExit T1"}},
        {27,
         {"Right OnTriggerEnter Dog", "Dog:A OnTriggerEnter Right",  // older trigger first
          "Dog:B OnTriggerEnter Right", "Right OnTriggerStay Dog", "Dog:A OnTriggerStay Right",
          "Dog:B OnTriggerStay Right", "Left OnTriggerEnter Dog", "Dog:A OnTriggerEnter Left",
          "Dog:B OnTriggerEnter Left", "Left OnTriggerStay Dog", "Dog:A OnTriggerStay Left",
          "Dog:B OnTriggerStay Left"}},
    };
    for (const StepLines& row : table) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        std::vector<std::string> expected;
        for (const char* l : row.lines) {
            expected.push_back(std::to_string(FrameOfStep(row.step)) + " " + l);
        }
        EXPECT_EQ(s.contacts.InFrame(FrameOfStep(row.step)), expected)
            << Lines(s.contacts.InFrame(FrameOfStep(row.step)));
    }
    // Every contact whole: one entry, a stay per step, one exit (2 lines per event for the
    // gates' own listeners: T1 meets both the box and the nose).
    EXPECT_EQ(s.contacts.Of("T2").size(), 1 + 4 + 1 + 1 + 6 + 1u);
    EXPECT_EQ(s.contacts.Of("Right").size(), 1 + 6 + 1u);
}

TEST(Delivery, OnlyLiveComponentsHearAndThrowingHooksAreContained) {
    // The dog's components: Thrower (throws in every hook), A, B (disabled), C (destroyed
    // before the contact), D. A throwing hook is logged and delivery goes on; disabled and
    // destroyed components hear nothing.
    PhysicsScene s;
    GameObject& volume = s.Object("Volume", {0, 0, 0});
    s.Box(volume, {4, 4, 4}, true);
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    Listener& thrower = s.Listen(dog, "Thrower");
    thrower.onEnter = [](Listener&, Collider&) { throw std::runtime_error("boom"); };
    s.Listen(dog, "A");
    s.Listen(dog, "B").SetEnabled(false);
    s.world.Destroy(s.Listen(dog, "C"));
    s.Listen(dog, "D");
    s.Frames(2);
    EXPECT_EQ(
        s.contacts.lines(),
        (std::vector<std::string>{"2 Thrower OnTriggerEnter Volume", "2 A OnTriggerEnter Volume",
                                  "2 D OnTriggerEnter Volume", "2 Thrower OnTriggerStay Volume",
                                  "2 A OnTriggerStay Volume", "2 D OnTriggerStay Volume"}))
        << Lines(s.contacts.lines());
    EXPECT_EQ(
        s.log.Errors(),
        (std::vector<std::string>{"Exception in OnTriggerEnter of \"Dog\" (Listener): boom"}));
}

// --- Colliders follow their objects ----------------------------------------------------------

TEST(Follow, ABoxResizedInEveryLateUpdateReportsByItsCurrentSize) {
    // The dog stands still; its box keeps its back at z = -0.5 and grows 0.2 m a frame in
    // LateUpdate: its front, size - 0.5, reaches the thin gate (from z 3.05) with the size
    // set in frame 13 (3.6), seen by the next step, in frame 14. Put back to 1 m in frame 20's
    // LateUpdate, it exits in the next step, in frame 21 (frames 14..18 and 20 stay).
    PhysicsScene s;
    GameObject& gate = s.Object("Gate", {0, 0, 3.1f});
    s.Box(gate, {3, 1, 0.1f}, true);
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    BoxCollider& box = s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Listen(dog);
    auto* grow = dog.AddComponent<Script>();
    grow->lateUpdate = [&box](Script& self) {
        const auto frame = static_cast<float>(self.world().frameCount());
        const float length = self.world().frameCount() >= 20 ? 1.0f : 1.0f + 0.2f * frame;
        box.SetSize({1, 1, length});
        box.SetCenter({0, 0, (length - 1.0f) / 2.0f});
    };
    s.Frames(30);
    EXPECT_EQ(s.contacts.lines(),
              (std::vector<std::string>{"14 Dog OnTriggerEnter Gate", "14 Dog OnTriggerStay Gate",
                                        "15 Dog OnTriggerStay Gate", "16 Dog OnTriggerStay Gate",
                                        "17 Dog OnTriggerStay Gate", "18 Dog OnTriggerStay Gate",
                                        "20 Dog OnTriggerStay Gate", "21 Dog OnTriggerExit Gate"}))
        << Lines(s.contacts.lines());
}

TEST(Follow, CollidersFollowTheirObjectsAndAncestorsPlacementAndScale) {
    // A tunnel piece (a 2 m trigger at z 1, child of "Tunnel" at z 2) starts at scale 0: a
    // point clear of the still dog (whose box ends at z 0.5). Popped to scale 1 after frame 4,
    // it is entered in frame 5's step. The tunnel scaled to 0.6 after frame 9 puts the piece
    // at z 1.4, 1.2 m long (0.8..2.0): exited in frame 10. Moved back over the dog by its
    // parent after frame 14, it is entered again in frame 15.
    PhysicsScene s;
    GameObject& tunnel = s.Object("Tunnel", {0, 0, 2});
    GameObject& piece = s.Object("Piece", {0, 0, 1}, &tunnel);
    piece.transform().SetLocalScale(glm::vec3(0.0f));
    s.Box(piece, {2, 2, 2}, true);
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Listen(dog);
    s.Frames(4);
    piece.transform().SetLocalScale(glm::vec3(1.0f));
    s.Frames(5);
    tunnel.transform().SetLocalScale(glm::vec3(0.6f));
    s.Frames(5);
    tunnel.transform().SetPosition({0, 0, 0.6f});  // the piece now at z 0
    s.Frames(1);
    EXPECT_EQ(s.contacts.lines(), (std::vector<std::string>{
                                      "5 Dog OnTriggerEnter Piece", "5 Dog OnTriggerStay Piece",
                                      "6 Dog OnTriggerStay Piece", "8 Dog OnTriggerStay Piece",
                                      "9 Dog OnTriggerStay Piece", "10 Dog OnTriggerExit Piece",
                                      "15 Dog OnTriggerEnter Piece", "15 Dog OnTriggerStay Piece"}))
        << Lines(s.contacts.lines());
}

// --- The same run twice ------------------------------------------------------------------------

// A busy little level: the dog through gates and bones it eats, a ball it knocks loose, and
// a bone thrown out as a dynamic body from a template in a callback.
struct RunResult {
    std::vector<std::string> lines;
    glm::vec3 ballPosition{0.0f};
    glm::quat ballRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 thrownPosition{0.0f};
};

RunResult RunBusyLevel() {
    PhysicsScene s;
    GameObject& ground = s.Object("Ground", {0, -0.5f, 50});
    s.Box(ground, {20, 1, 200}, false);
    for (int i = 0; i < 30; ++i) {
        GameObject& g = s.Object("Bone" + std::to_string(i), {static_cast<float>(i % 3 - 1), 0.5f,
                                                              2.0f + 1.5f * static_cast<float>(i)});
        g.SetTag("Bone");
        s.Box(g, {0.5f, 0.5f, 0.3f}, true);
    }
    GameObject& ball = s.Object("Ball", {0.3f, 0.6f, 12.0f});
    ball.SetTag("Ball");
    s.Sphere(ball, 0.5f, true);
    Rigidbody& ballBody = s.Body(ball, true);
    ballBody.SetDrag(1.0f);
    ballBody.SetAngularDrag(1.0f);
    s.Listen(ball);
    GameObject& thrownTemplate = s.world.CreateTemplate("Thrown");
    s.Sphere(thrownTemplate, 0.2f, false);
    thrownTemplate.AddComponent<Rigidbody>();
    GameObject* thrown = nullptr;

    GameObject& dog = s.Object("Dog", {0, 0.5f, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    auto* drive = dog.AddComponent<Script>();
    drive->fixedUpdate = [](Script& self) {
        const float k = static_cast<float>(self.steps);
        self.transform().SetPosition({0.8f * std::sin(0.05f * k), 0.5f, 0.25f * k});
    };
    s.Listen(dog).onEnter = [&](Listener& self, Collider& other) {
        GameObject& o = other.gameObject();
        if (o.CompareTag("Bone")) {
            self.world().Destroy(o);
            if (thrown == nullptr) {
                thrown = &self.world().Instantiate(thrownTemplate,
                                                   o.transform().position() + glm::vec3(0, 2, 0),
                                                   glm::quat(1, 0, 0, 0));
                thrown->GetComponent<Rigidbody>()->AddForce({-3, 2, 2}, engine::ForceMode::Impulse);
            }
        } else if (o.CompareTag("Ball")) {
            other.SetIsTrigger(false);
            Rigidbody* body = other.attachedRigidbody();
            body->SetIsKinematic(false);
            body->AddForce({15, 0, 0}, engine::ForceMode::Impulse);
            body->AddTorque({15, 0, 0}, engine::ForceMode::Impulse);
        }
    };
    s.Frames(240);
    RunResult r;
    r.lines = s.contacts.lines();
    r.ballPosition = ball.transform().position();
    r.ballRotation = ball.transform().rotation();
    if (thrown != nullptr) r.thrownPosition = thrown->transform().position();
    return r;
}

TEST(Determinism, IdenticalRunsDeliverTheSameEventsAndEndInTheSamePoses) {
    const RunResult a = RunBusyLevel();
    const RunResult b = RunBusyLevel();
    EXPECT_GT(a.lines.size(), 40u);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.ballPosition, b.ballPosition);  // bit for bit
    EXPECT_EQ(a.ballRotation, b.ballRotation);
    EXPECT_EQ(a.thrownPosition, b.thrownPosition);
    EXPECT_GT(a.ballPosition.x, 2.0f) << "the ball was knocked away";
    EXPECT_NE(a.thrownPosition, glm::vec3(0.0f)) << "a bone was thrown";
}

// --- Allocation -----------------------------------------------------------------------------

/// Counts the contacts it hears, without allocating.
class Counter : public Component {
public:
    long entries = 0;
    long stays = 0;
    long exits = 0;
    long collisions = 0;

protected:
    void OnTriggerEnter(Collider&) override { ++entries; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision&) override { ++collisions; }
};

TEST(Allocation, SteadyStepsThroughTheSceneAllocateNothing) {
    // The dog at 15 m/s through 600 triggers in three lanes, its box resized in every
    // LateUpdate; a ball kept rolling alongside on the ground. Pushes, the step, write-back
    // and delivery all reuse what they have.
    PhysicsScene s;
    GameObject& ground = s.Object("Ground", {0, -0.5f, 150});
    s.Box(ground, {20, 1, 400}, false);
    for (int i = 0; i < 600; ++i) {
        GameObject& t = s.Object(
            "T", {static_cast<float>(i % 3 - 1) * 2.0f, 0.5f, 1.5f * static_cast<float>(i / 3)});
        s.Box(t, {1, 1, 1}, true);
        t.AddComponent<Counter>();
    }
    GameObject& dog = s.Object("Dog", {0, 0.5f, 0});
    BoxCollider& box = s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Drive(dog, {0, 0.5f, 0}, {0, 0, 15});
    auto* counter = dog.AddComponent<Counter>();
    auto* resize = dog.AddComponent<Script>();
    resize->lateUpdate = [&box](Script& self) {
        box.SetSize({1, 1, 1.0f + 0.1f * static_cast<float>(self.world().frameCount() % 3)});
    };
    GameObject& ball = s.Object("Ball", {5, 0.5f, 0});
    s.Sphere(ball, 0.5f, false);
    Rigidbody& ballBody = s.Body(ball, false);
    ballBody.SetAngularDrag(0.0f);
    ball.AddComponent<Script>()->fixedUpdate = [&ballBody](Script&) {
        ballBody.SetVelocity({0, 0, 15});
    };
    s.Frames(120);
    const engine::test::CountAllocations counting;
    s.Frames(600);
    const std::size_t allocations = counting.count();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(counter->entries, 100);
    EXPECT_EQ(counter->exits + 1, counter->entries) << "one contact open at the end";
    EXPECT_GT(ball.transform().position().z, 100.0f) << "the ball rolled along";
}

}  // namespace
}  // namespace physics_test
