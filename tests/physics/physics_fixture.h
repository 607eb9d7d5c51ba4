#pragma once
// Shared pieces of the physics binding tests: a contact log, the Listener component that
// writes every contact hook it hears into it, the Script component (tests/support) that runs a
// test's code in the frame steps, and PhysicsScene — a world of exact 1/60 s frames with its physics.
//
// Contact lines read "<frame> <label> <Hook> <other object>", e.g. "26 Dog OnTriggerEnter Gate".
// Tests compare whole sequences, so an extra, missing or reordered delivery shows up.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/script.h"

namespace physics_test {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;

/// The frame (1-based) in which fixed step k (1-based) runs: with 1/60 s frames and 0.02 s
/// steps the frames take 0, 1, 1, 1, 1, 1 steps, over and over.
constexpr std::uint64_t FrameOfStep(int k) {
    return static_cast<std::uint64_t>(k + 1 + (k - 1) / 5);
}

class ContactLog {
public:
    void Add(std::uint64_t frame, std::string_view label, std::string_view hook,
             std::string_view other) {
        lines_.push_back(std::to_string(frame) + " " + std::string(label) + " " +
                         std::string(hook) + " " + std::string(other));
    }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    /// The lines of one frame.
    [[nodiscard]] std::vector<std::string> InFrame(std::uint64_t frame) const {
        const std::string prefix = std::to_string(frame) + " ";
        std::vector<std::string> out;
        for (const std::string& l : lines_) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
    /// The lines whose label is `label`.
    [[nodiscard]] std::vector<std::string> Of(std::string_view label) const {
        std::vector<std::string> out;
        for (const std::string& l : lines_) {
            const auto space = l.find(' ');
            if (l.compare(space + 1, label.size() + 1, std::string(label) + " ") == 0) {
                out.push_back(l);
            }
        }
        return out;
    }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

/// Writes every contact hook it hears into the log, then runs the test's action for it.
class Listener : public Component {
public:
    Listener(ContactLog* log, std::string label) : log_(log), label_(std::move(label)) {}

    std::function<void(Listener& self, Collider& other)> onEnter;
    std::function<void(Listener& self, Collider& other)> onStay;
    std::function<void(Listener& self, Collider& other)> onExit;
    std::function<void(Listener& self, const Collision& collision)> onCollision;
    /// Copies of every collision heard, to look at after the run.
    std::vector<Collision> collisions;

protected:
    void OnTriggerEnter(Collider& other) override {
        Note("OnTriggerEnter", other.gameObject());
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerStay(Collider& other) override {
        Note("OnTriggerStay", other.gameObject());
        if (onStay) onStay(*this, other);
    }
    void OnTriggerExit(Collider& other) override {
        Note("OnTriggerExit", other.gameObject());
        if (onExit) onExit(*this, other);
    }
    void OnCollisionEnter(const Collision& collision) override {
        Note("OnCollisionEnter", *collision.gameObject);
        collisions.push_back(collision);
        if (onCollision) onCollision(*this, collision);
    }

private:
    void Note(std::string_view hook, const GameObject& other) {
        log_->Add(world().frameCount(), label_, hook, other.name());
    }

    ContactLog* log_;
    std::string label_;
};

/// Runs a test's code in the frame steps; `steps` counts the FixedUpdates it has had.
using engine::test::Script;

/// A world of exact 1/60 s frames with its physics, and helpers to build a level in it.
/// Declared first, the capture and the log outlive the world.
struct PhysicsScene {
    engine::test::LogCapture log;
    ContactLog contacts;
    engine::test::EngineWorld world;
    engine::HeadlessDriver driver{world};
    engine::PhysicsSystem& physics = engine::PhysicsSystem::Of(world);

    void Frames(int n) { driver.Step(n); }

    GameObject& Object(std::string name, glm::vec3 position, GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(std::move(name), parent);
        o.transform().SetPosition(position);
        return o;
    }
    BoxCollider& Box(GameObject& o, glm::vec3 size, bool trigger,
                     glm::vec3 center = glm::vec3(0.0f)) {
        auto* box = o.AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetCenter(center);
        box->SetIsTrigger(trigger);
        return *box;
    }
    SphereCollider& Sphere(GameObject& o, float radius, bool trigger,
                           glm::vec3 center = glm::vec3(0.0f)) {
        auto* sphere = o.AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetCenter(center);
        sphere->SetIsTrigger(trigger);
        return *sphere;
    }
    Rigidbody& Body(GameObject& o, bool kinematic, bool gravity = true) {
        auto* body = o.AddComponent<Rigidbody>();
        body->SetIsKinematic(kinematic);
        body->SetUseGravity(gravity);
        return *body;
    }
    Listener& Listen(GameObject& o, std::string label = {}) {
        return *o.AddComponent<Listener>(&contacts, label.empty() ? o.name() : std::move(label));
    }
    /// A script that puts `o` at start + velocity · (0.02 s × its FixedUpdates) in each one.
    Script& Drive(GameObject& o, glm::vec3 start, glm::vec3 velocity) {
        auto* s = o.AddComponent<Script>();
        s->fixedUpdate = [start, velocity](Script& self) {
            self.transform().SetPosition(start +
                                         velocity * (0.02f * static_cast<float>(self.steps)));
        };
        return *s;
    }
};

/// The hooks of a trigger contact lasting from step `enter` to step `exit` (exclusive), with
/// their frames: entry and stay in the first step, a stay in every later one, the exit.
inline std::vector<std::pair<std::uint64_t, std::string>> PassageHooks(int enter, int exit) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (int k = enter; k < exit; ++k) {
        if (k == enter) out.emplace_back(FrameOfStep(k), "OnTriggerEnter");
        out.emplace_back(FrameOfStep(k), "OnTriggerStay");
    }
    out.emplace_back(FrameOfStep(exit), "OnTriggerExit");
    return out;
}

/// The same as contact lines: each hook heard by every label in `labels`, in that order.
inline std::vector<std::string> Passage(
    const std::vector<std::pair<std::string, std::string>>& labels, int enter, int exit) {
    std::vector<std::string> out;
    for (const auto& [frame, hook] : PassageHooks(enter, exit)) {
        for (const auto& [label, other] : labels) {
            out.push_back(std::to_string(frame) + " " + label + " " + hook + " " + other);
        }
    }
    return out;
}
inline std::vector<std::string> Passage(const std::string& label, const std::string& other,
                                        int enter, int exit) {
    return Passage({{label, other}}, enter, exit);
}

/// Lines as one readable block, for failure messages.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

}  // namespace physics_test
