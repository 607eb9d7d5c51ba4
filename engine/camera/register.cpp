// Designer names of the camera facility: the virtual cameras, the main camera's brain and the
// objects that fade out of its way.

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_fade.h"
#include "engine/camera/camera_shake.h"
#include "engine/camera/virtual_camera.h"
#include "engine/data/registry.h"

namespace engine {

// Each entry ties a quoted name to a member pointer. The string is separate from the C++ name, so
// a renamed member can keep the name that designer data uses.
void RegisterCameraTypes(data::TypeRegistry& r) {
    // The snap flags and the extent spring are left out: they are run-time state, set by OnEnable
    // and the updates. The three handles are also listed in VirtualCamera::VisitRefs, and visiting
    // them twice is harmless.
    r.Component<VirtualCamera>("VirtualCamera")
        .Field("follow", &VirtualCamera::follow)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("damping", &VirtualCamera::damping)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Field("orthographicSize", &VirtualCamera::orthographicSize)
        .Field("extentTarget", &VirtualCamera::extentTarget)
        .Field("extentBase", &VirtualCamera::extentBase)
        .Field("followOffsetPerUnit", &VirtualCamera::followOffsetPerUnit)
        .Field("lookAtOffsetPerUnit", &VirtualCamera::lookAtOffsetPerUnit)
        .Field("extentDamping", &VirtualCamera::extentDamping)
        .Operation("ClearFollow", &VirtualCamera::ClearFollow);
    // A VirtualCamera on the same object steps the shake in UpdateCamera and adds its offset,
    // turned by the camera's rotation, in pose().
    r.Component<CameraShake>("CameraShake")
        .Field("amplitude", &CameraShake::amplitude)
        .Field("frequency", &CameraShake::frequency)
        .Field("duration", &CameraShake::duration);
    // The clip planes are set here because VirtualCamera::pose() supplies just position, rotation,
    // field of view and orthographic size.
    r.Component<CameraBrain>("CameraBrain")
        .Field("blendTime", &CameraBrain::blendTime)
        .Field("blendEase", &CameraBrain::blendEase)  // the Ease enum of the tween facility
        .Field("nearPlane", &CameraBrain::nearPlane)
        .Field("farPlane", &CameraBrain::farPlane);
    r.Component<CameraFade>("CameraFade")
        .Field("fadedAlpha", &CameraFade::fadedAlpha)
        .Field("fadeTime", &CameraFade::fadeTime)
        .Field("margin", &CameraFade::margin);
}

}  // namespace engine
