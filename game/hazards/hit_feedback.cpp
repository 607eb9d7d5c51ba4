/*
 * Turns contact with an obstacle into a remembered kind for the lose panel, a flash of the
 * obstacle and a cue telling the player which way to steer. OnTriggerEnter starts all three, but a
 * hit without bones stops after the kind. WayOut picks a world direction once per hit, and
 * PlaceCue turns it into a screen side again at each late step while the cue is up. The flash and
 * the hiding of the cue are routines that outlive the contact, so they test their handles again
 * after waiting.
 */
#include "game/hazards/hit_feedback.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/graphics/renderer.h"
#include "engine/physics/physics.h"
#include "engine/physics/shape.h"
#include "game/body/ui_settings.h"
#include "game/hazards/damage_settings.h"
#include "game/player/game_settings.h"

namespace {

constexpr float kTrackHalfWidth = 5.0f;

// Serves as filter and wording at once: nullptr means the tag is no obstacle, for the contact
// itself as well as for the neighbours WayOut finds.
const char* KindOf(const std::string& tag) {
    if (tag == "Ball Obstacle") return "ball";
    if (tag == "Hydrant") return "hydrant";
    if (tag == "Pipe") return "pipe";
    return nullptr;
}

void CollectRenderers(engine::GameObject& object, std::vector<engine::Renderer*>& out) {
    if (auto* renderer = object.GetComponent<engine::Renderer>()) out.push_back(renderer);
    for (const auto& child : object.children()) {
        if (!child->IsDestroyed()) CollectRenderers(*child, out);
    }
}

}  // namespace

// The End state is tested first, because a dog that reached the tower may still carry the kind of
// an obstacle it survived earlier.
std::string HitFeedback::LoseReason() const {
    GameSettings* settings = GameSettings::Instance();
    if (settings && settings->state == CharacterState::End)
        return "Reached the tower with no bones";
    if (lastHit_.empty()) return {};
    return "Hit a " + lastHit_ + " with no bones";
}

void HitFeedback::OnTriggerEnter(engine::Collider& other) {
    const char* kind = KindOf(other.gameObject().tag());
    if (!kind) return;
    GameSettings* settings = GameSettings::Instance();
    // Leaves lastHit_ alone once the run is lost, so a later contact cannot replace the kind that
    // ended it.
    if (settings && settings->state == CharacterState::Lose) return;  // over already
    lastHit_ = kind;
    if (!_ds || _ds->boneCount <= 0) return;

    StartRoutine(Flash(engine::Ref<engine::GameObject>(&other.gameObject())));

    // Worked out before the cue is tested, so cueSide() is right even with no cue assigned.
    side_ = WayOut(other);
    if (!cue) return;
    cue->SetActive(true);
    cueShown_ = true;
    // Placed at once, so the cue does not show at its previous spot until the next late step.
    PlaceCue();
    StartRoutine(HideCue(++shows_, _ui ? _ui->ghostTime : 1.0f));
}

int HitFeedback::WayOut(engine::Collider& hit) {
    const float dogX = transform().position().x;
    // The row: every obstacle across the track within a unit of the one that hit, along z.
    // (The query brings the colliders' bounds up to date; the one that hit is among them.)
    const glm::vec3 at = hit.transform().position();
    engine::Physics::OverlapBox(world(), {0.0f, at.y, at.z}, {kTrackHalfWidth + 1.0f, 3.0f, 3.0f},
                                glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {}, row_);
    const engine::physics::Aabb struck = hit.bounds();
    const glm::vec3 centre((struck.min + struck.max) * 0.5f);
    // The box is only a coarse catch. With the struck bounds at z 10 to 11, a collider stays if it
    // reaches into 9 to 12.
    row_.erase(std::remove_if(row_.begin(), row_.end(),
                              [&struck](engine::Collider* c) {
                                  const engine::physics::Aabb b = c->bounds();
                                  return b.min.z > struck.max.z + 1.0f ||
                                         b.max.z < struck.min.z - 1.0f;
                              }),
               row_.end());
    std::vector<std::pair<float, float>> blocked;
    for (engine::Collider* c : row_) {
        if (!KindOf(c->gameObject().tag())) continue;
        const engine::physics::Aabb b = c->bounds();
        blocked.emplace_back(b.min.x, b.max.x);
    }
    // Sorted by left edge, so one sweep finds the gaps; `edge` is the furthest right covered so
    // far, which merges overlapping obstacles.
    std::sort(blocked.begin(), blocked.end());
    // The gaps the dog fits through, as the places its centre may take; the nearest wins.
    const float half = dogHalfWidth + 0.1f;
    float best = 0.0f;
    float bestDistance = std::numeric_limits<float>::infinity();
    float edge = -kTrackHalfWidth;
    // With the default dogHalfWidth, `half` is 0.55, so a gap under 1.1 is refused. Example: one
    // obstacle from -1 to 1 and the dog at 0.2. The left gap allows centres -4.45 to -1.55, 1.75
    // away; the right one 1.55 to 4.45, 1.35 away, so the result is +1. On a tie the gap further
    // left stays, as it is considered first.
    auto consider = [&](float a, float b) {
        const float from = a + half, to = b - half;
        if (from > to) return;
        const float x = std::clamp(dogX, from, to);
        if (std::abs(x - dogX) < bestDistance) {
            bestDistance = std::abs(x - dogX);
            best = x;
        }
    };
    for (const auto& [a, b] : blocked) {
        if (a > edge) consider(edge, a);
        edge = std::max(edge, b);
    }
    if (edge < kTrackHalfWidth) consider(edge, kTrackHalfWidth);
    if (bestDistance < std::numeric_limits<float>::infinity() && best != dogX)
        return best > dogX ? 1 : -1;
    // No gap found (or the dog is in one already): away from the obstacle's centre, unless
    // that is off the track's edge.
    int side = dogX >= centre.x ? 1 : -1;
    // Example: the dog at 4.5, right of the centre, has 0.5 left to the edge; with edgeRoom 1 the
    // side turns to -1.
    if (static_cast<float>(side) * dogX > 0.0f && kTrackHalfWidth - std::abs(dogX) < edgeRoom)
        side = -side;
    return side;
}

void HitFeedback::LateUpdate() {
    if (cueShown_) PlaceCue();
}

void HitFeedback::PlaceCue() {
    if (!cue) return;
    engine::CameraBrain* camera = engine::CameraBrain::Main(world());
    const glm::vec3 at = follow ? follow->transform().position() : transform().position();
    if (!camera) return;
    const glm::vec3 here = camera->WorldToScreen(at);
    // Projects a second point one unit along the way out and compares screen x, so the cue stays
    // right if the camera faces the other way. With `here` at 500 and `there` at 440, the cue
    // stands at 250 with leftText.
    const glm::vec3 there =
        camera->WorldToScreen(at + glm::vec3(static_cast<float>(side_), 0.0f, 0.0f));
    const bool screenRight = there.x >= here.x;
    if (cueLabel) cueLabel->SetText(screenRight ? rightText : leftText);
    cue->transform().SetPosition({here.x + (screenRight ? cueOffset : -cueOffset), here.y, 0.0f});
}

engine::Routine HitFeedback::HideCue(std::uint32_t show, float seconds) {
    co_await engine::WaitSeconds{seconds};
    // Example: a second hit raises shows_ to 2, so the first routine, holding 1, leaves the cue up
    // and the second hides it.
    if (show != shows_) co_return;  // a later hit shows it longer
    cueShown_ = false;
    if (cue) cue->SetActive(false);
}

engine::Routine HitFeedback::Flash(engine::Ref<engine::GameObject> obstacle) {
    std::vector<engine::Ref<engine::Material>> materials;
    // Runs parallel to `materials`: own[k] is the emission to give back to materials[k].
    std::vector<engine::Color> own;
    if (obstacle) {
        std::vector<engine::Renderer*> renderers;
        CollectRenderers(*obstacle, renderers);
        for (engine::Renderer* renderer : renderers) {
            for (const engine::Ref<engine::Material>& m : renderer->materials()) {
                if (!m) continue;
                materials.push_back(m);
                own.push_back(m->emission);
            }
        }
    }
    // Each flash is one lit and one unlit step: 3 flashes in 0.6 s make 6 steps of 0.1 s. A count
    // of 0 or less gives no steps and avoids dividing by zero.
    const int swaps = flashCount > 0 ? flashCount * 2 : 0;
    const double wait = swaps > 0 ? flashSeconds / swaps : 0.0;
    for (int i = 0; i < swaps; ++i) {
        const bool lit = i % 2 == 0;
        for (std::size_t k = 0; k < materials.size(); ++k) {
            if (materials[k]) materials[k]->emission = lit ? flashColor : own[k];
        }
        co_await engine::WaitSeconds{wait};
    }
    for (std::size_t k = 0; k < materials.size(); ++k) {
        if (materials[k]) materials[k]->emission = own[k];
    }
}
