#pragma once
// Generation-checked handles.
//
// Everything that can be destroyed while others still refer to it (scene objects,
// components, data assets) derives from Handled and owns one slot of a process-wide table.
// A Ref<T> holds the slot's index and the generation it saw; when the thing is deleted the
// slot's generation moves on, so every Ref to it reads as empty from then on. Testing "is
// it still there?" is one compare.
//
// A Ref says nothing about ownership: scenes own their objects, objects own their
// components and children, the world owns the data assets.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Handled;

/// The raw identity behind a Ref: slot index and generation. Index 0 is never used.
struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    friend bool operator==(HandleId a, HandleId b) {
        return a.index == b.index && a.generation == b.generation;
    }
    friend bool operator!=(HandleId a, HandleId b) { return !(a == b); }
};

namespace detail {

struct HandleSlot {
    Handled* object = nullptr;
    std::uint32_t generation = 1;
};

/// The slot table of this thread. A world and everything in it (objects, components,
/// assets) live and die on one thread; worlds on several threads each use their own
/// thread's table and never see each other's handles.
struct HandleTable {
    static std::vector<HandleSlot>& Slots();
    static std::uint32_t Acquire(Handled* object);
    static void Release(std::uint32_t index);

    static Handled* Resolve(HandleId id) {
        const auto& slots = Slots();
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        const HandleSlot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
};

}  // namespace detail

/// Base of everything a Ref can point at. Copying a Handled gives the copy its own slot.
class Handled {
public:
    Handled() : slot_(detail::HandleTable::Acquire(this)) {}
    Handled(const Handled&) : slot_(detail::HandleTable::Acquire(this)) {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() {
        if (slot_ != 0) detail::HandleTable::Release(slot_);
    }

    /// This object's identity; stays the same for its whole life (a recycled scene object
    /// starts a new life with a new identity).
    HandleId Id() const { return {slot_, detail::HandleTable::Slots()[slot_].generation}; }

    /// A short human-readable description for log messages, e.g. `"Player" (PlayerMovement)`.
    virtual std::string Describe() const { return "an object"; }

protected:
    /// Ends this identity: every Ref to it reads as empty from now on, and Id() names nothing
    /// until TakeNewIdentity(). The world does this to scene objects it keeps for reuse.
    void RetireIdentity() {
        if (slot_ != 0) detail::HandleTable::Release(slot_);
        slot_ = 0;
    }
    /// Gives a retired object a fresh identity.
    void TakeNewIdentity() {
        if (slot_ == 0) slot_ = detail::HandleTable::Acquire(this);
    }

private:
    std::uint32_t slot_;
};

/// A handle to a T that reads as empty once the T has been deleted.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? object->Id() : HandleId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : id_(other.Id()) {}

    /// The object, or nullptr when the handle is empty or the object has been deleted.
    T* Get() const { return static_cast<T*>(detail::HandleTable::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    HandleId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator!=(const Ref& a, const Ref& b) { return a.id_ != b.id_; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator!=(const Ref& a, const T* b) { return a.Get() != b; }

    /// Rebuilds a handle from a raw identity (used when remapping references in copies).
    /// The caller guarantees the identity names a T.
    static Ref FromId(HandleId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

private:
    HandleId id_;
};

/// A Ref to a base narrowed to a derived type, empty when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine
