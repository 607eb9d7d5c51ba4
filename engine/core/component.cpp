/*
 * Links a component to its object and, through that, to the world, which updates live state and
 * runs routines. transform() and world() need an owner, while the enabling, routine and
 * description calls also accept a detached component.
 */
#include "engine/core/component.h"

#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_name.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}

World& Component::world() const {
    return owner_->world();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // An unregistered component just stores the flag; no hook runs from here.
    if (owner_ && registered_) owner_->world().UpdateLive(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Tested before the inactive case, so a component being destroyed logs no error. The
    // component's own enabled flag is not tested here.
    if (destroyRequested_ || !owner_ || owner_->IsDestroyed()) return {};
    if (!registered_ || !owner_->activeInHierarchy()) {
        Log::Error("engine",
                   "Cannot start a routine on " + Describe() + ": its object is inactive");
        return {};
    }
    return owner_->world().routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (owner_) owner_->world().routines().StopAllOf(*this);
}

std::string Component::TypeName() const {
    const std::string name = TypeNameOf(typeid(*this));
    // Cuts after the last separator: "engine::VirtualCamera" gives "VirtualCamera".
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace detail {
namespace {
// The process's, like the type registry that sets it once at start-up: it is code, the same
// for every world.
RegisteredRefVisitor gRegisteredRefVisitor = nullptr;
}  // namespace
void SetRegisteredRefVisitor(RegisteredRefVisitor visitor) {
    gRegisteredRefVisitor = visitor;
}
void VisitRegisteredRefs(Component& component, RefRemapper& remap) {
    // Until a visitor is installed, registered fields are skipped without an error.
    if (gRegisteredRefVisitor) gRegisteredRefVisitor(component, remap);
}
}  // namespace detail

std::string Component::Describe() const {
    std::string text = owner_ ? owner_->Describe() : std::string("(detached)");
    return text + " (" + TypeName() + ")";
}

}  // namespace engine
