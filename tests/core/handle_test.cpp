// Generation-checked handles: empty after delete, never revived by a reused slot, narrowed
// with RefCast.

#include "engine/core/handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

// Checks that a handle stands for one object's identity and not for its address or slot. Plain
// structs derived from Handled are created, copied and deleted around handles taken earlier, and
// the handles are then read again. The small class tree, with one sibling branch, gives the cast
// something to narrow to and something to refuse.
struct Thing : Handled {};
struct Special : Thing {};
struct Unrelated : Handled {};

TEST(Ref, ReadsAsEmptyOnceTheObjectIsDeleted) {
    auto thing = std::make_unique<Thing>();
    const Ref<Thing> ref(thing.get());
    const Ref<Thing> copy = ref;
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Get(), thing.get());
    EXPECT_EQ(&*copy, thing.get());

    thing.reset();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(copy);
    EXPECT_EQ(ref.Get(), nullptr);
    // The cast gives the null a pointer type, so the comparison is with an object pointer.
    EXPECT_TRUE(ref == static_cast<const Thing*>(nullptr));
    EXPECT_TRUE(ref == copy) << "equality compares identities, not liveness";

    EXPECT_FALSE(Ref<Thing>());
    EXPECT_FALSE(Ref<Thing>(nullptr));
}

TEST(Ref, AReusedSlotNeverRevivesAnOldRef) {
    std::vector<Ref<Thing>> old;
    auto current = std::make_unique<Thing>();
    const std::uint32_t slot = current->Id().index;
    for (int i = 0; i < 100; ++i) {
        old.emplace_back(current.get());
        // The old object has to go first. Assigning make_unique directly would build the new
        // object while the old one still holds its slot, and the slot would not be reused.
        current = nullptr;
        current = std::make_unique<Thing>();
        ASSERT_EQ(current->Id().index, slot) << "the freed slot is taken again";
    }
    const Ref<Thing> live(current.get());
    EXPECT_EQ(live.Get(), current.get());
    for (const Ref<Thing>& r : old) {
        EXPECT_FALSE(r);
        // These handles share the live one's slot index, so something besides the index has to
        // tell them apart.
        EXPECT_NE(r, live);
    }
}

TEST(Ref, ACopiedObjectHasAnIdentityOfItsOwn) {
    auto original = std::make_unique<Thing>();
    Thing copy(*original);
    EXPECT_NE(copy.Id(), original->Id());
    const Ref<Thing> toCopy(&copy);
    original.reset();
    EXPECT_EQ(toCopy.Get(), &copy);
}

TEST(Ref, RefCastNarrowsOrGivesAnEmptyRef) {
    Special special;
    Thing plain;
    auto deleted = std::make_unique<Special>();
    // Taken while the object lives, so it is a handle that has gone empty, unlike the default one.
    const Ref<Thing> toDeleted(deleted.get());
    deleted.reset();

    struct Case {
        Ref<Thing> from;
        bool narrows;
        const char* why;
    };
    const Case cases[] = {
        {Ref<Special>(&special), true, "the object is a Special (upcast, then back)"},
        {Ref<Thing>(&plain), false, "the object is only a Thing"},
        {Ref<Thing>(), false, "an empty handle"},
        {toDeleted, false, "a deleted Special"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Ref<Special> narrowed = RefCast<Special>(c.from);
        EXPECT_EQ(static_cast<bool>(narrowed), c.narrows);
        if (c.narrows) {
            EXPECT_EQ(narrowed.Get(), &special);
        }
    }
    // The Thing is alive, so this cast fails on the type alone.
    const Ref<Handled> base(&plain);
    EXPECT_FALSE(RefCast<Unrelated>(base));
}

}  // namespace
}  // namespace engine
