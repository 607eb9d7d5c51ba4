/*
 * Keeps lists of the enabled cameras, brains and fades and steps them in the camera phase. Cameras
 * move first so that brains read this frame's poses, and fades come last because they need the
 * front brain's new pose. The lists hold plain pointers, so an object must leave before it is
 * freed.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_fade.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

namespace {
// Matches by address and ignores an absent item, so a camera may be removed at its destruction
// request and again when disabled. Erasing keeps the order of the rest, which decides the live
// camera.
template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

CameraSystem& CameraSystem::Of(World& world) {
    return world.System<CameraSystem>();
}

void CameraSystem::Add(VirtualCamera& camera) {
    // Removing first avoids duplicates and moves a re-added camera to the back: A, B, then A again
    // gives B, A, with A live.
    RemoveItem(cameras_, camera);
    cameras_.push_back(&camera);
}
void CameraSystem::Remove(VirtualCamera& camera) {
    RemoveItem(cameras_, camera);
}

void CameraSystem::Add(CameraBrain& brain) {
    // A repeated add keeps the brain's place, because the front one counts as the main camera.
    if (std::find(brains_.begin(), brains_.end(), &brain) == brains_.end()) {
        brains_.push_back(&brain);
    }
}
void CameraSystem::Remove(CameraBrain& brain) {
    RemoveItem(brains_, brain);
}

void CameraSystem::Add(CameraFade& fade) {
    if (std::find(fades_.begin(), fades_.end(), &fade) == fades_.end()) fades_.push_back(&fade);
}
void CameraSystem::Remove(CameraFade& fade) {
    RemoveItem(fades_, fade);
}

void CameraSystem::OnPhase(World& world, FramePhase phase) {
    (void)phase;
    const double dt = world.deltaTimeExact();
    // Nothing here calls game code, so the lists cannot change during the walks.
    for (VirtualCamera* camera : cameras_) camera->UpdateCamera(dt);
    for (CameraBrain* brain : brains_) brain->UpdateBrain(dt);
    if (fades_.empty()) return;
    // The main camera's picture: from where it films to what its live camera films.
    const CameraBrain* main = brains_.empty() ? nullptr : brains_.front();
    const VirtualCamera* live = main ? main->liveCamera() : nullptr;
    // Subject leaves both points untouched when it returns false, so they need a starting value.
    glm::vec3 a(0.0f), b(0.0f);
    const bool hasSubject = live && live->Subject(a, b);
    const glm::vec3 eye = main ? main->pose().position : glm::vec3(0.0f);
    for (CameraFade* fade : fades_) fade->UpdateFade(eye, a, b, hasSubject, dt);
}

}  // namespace engine
