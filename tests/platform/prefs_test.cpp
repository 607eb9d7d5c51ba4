// The in-memory stores and the process-wide store pointer.

#include "engine/core/prefs.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A second Set on the same key must replace its value, and an empty value must be told apart from
// a key that was not stored.
TEST(MemoryPrefStore, StoresReplacesAndTellsAbsenceFromEmpty) {
    MemoryPrefStore store;
    EXPECT_FALSE(store.Has("record"));
    EXPECT_EQ(store.Get("record"), std::nullopt);

    ASSERT_TRUE(store.Set("record", "first").ok());
    ASSERT_TRUE(store.Set("record", "second").ok());
    // An empty value is a stored value, not an absent one.
    ASSERT_TRUE(store.Set("empty", "").ok());

    EXPECT_TRUE(store.Has("record"));
    EXPECT_EQ(store.Get("record"), "second");
    EXPECT_TRUE(store.Has("empty"));
    EXPECT_EQ(store.Get("empty"), "");
    // Differs from the stored key by its first letter's case only, so a store that folded case
    // would fail here.
    EXPECT_FALSE(store.Has("Record"));
    // Three writes leave two entries, because the second "record" replaced the first.
    EXPECT_EQ(store.Values().size(), 2u);
}

TEST(FailingPrefStore, RefusesWhileSwitchedOffAndKeepsWhatWasThere) {
    FailingPrefStore store;
    ASSERT_TRUE(store.failWrites) << "a new failing store fails from the start";

    const Result<void> refused = store.Set("record", "lost");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("record"), std::string::npos) << refused.error();
    EXPECT_FALSE(store.Has("record")) << "a refused first write must not create the key";
    EXPECT_EQ(store.failedWrites, 1);

    store.failWrites = false;
    ASSERT_TRUE(store.Set("record", "kept").ok());
    // Still 1 after a write that succeeded: the counter counts refusals, not attempts.
    EXPECT_EQ(store.failedWrites, 1);

    store.failWrites = true;
    EXPECT_FALSE(store.Set("record", "lost again").ok());
    EXPECT_EQ(store.Get("record"), "kept");
    EXPECT_EQ(store.failedWrites, 2);
}

class InstalledPrefs : public ::testing::Test {
protected:
    // The installed pointer is process-wide. A failed assertion can leave the test before its own
    // reset, and the pointer would then refer to a destroyed local store in later tests.
    void TearDown() override { SetPrefs(nullptr); }
};

TEST_F(InstalledPrefs, BuiltInStoreServesUntilOneIsInstalledAndAfterItIsRemoved) {
    // Taken before anything is installed, so its address can be compared once the replacement is
    // gone.
    PrefStore& builtIn = Prefs();
    ASSERT_TRUE(builtIn.Set("where", "built-in").ok());

    MemoryPrefStore mine;
    SetPrefs(&mine);
    EXPECT_EQ(&Prefs(), &mine);
    ASSERT_TRUE(Prefs().Set("where", "mine").ok());
    EXPECT_EQ(mine.Get("where"), "mine");

    SetPrefs(nullptr);
    EXPECT_EQ(&Prefs(), &builtIn);
    EXPECT_EQ(Prefs().Get("where"), "built-in") << "the built-in store lives on underneath";
}

}  // namespace
}  // namespace engine
