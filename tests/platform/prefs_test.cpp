// The in-memory stores and the process-wide store pointer.

#include "engine/core/prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Keys match exactly, case included, so "Record" finds nothing. A second Set on the same key
// overwrites it: three successful writes leave two entries.
TEST(MemoryPrefStore, StoresReplacesAndTellsAbsenceFromEmpty) {
    MemoryPrefStore store;
    EXPECT_FALSE(store.Has("record"));
    // Get returns an optional, so a missing key (nullopt) and a stored empty string stay distinct
    // answers.
    EXPECT_EQ(store.Get("record"), std::nullopt);

    ASSERT_TRUE(store.Set("record", "first").ok());
    ASSERT_TRUE(store.Set("record", "second").ok());
    // An empty value is a stored value, not an absent one.
    ASSERT_TRUE(store.Set("empty", "").ok());

    EXPECT_TRUE(store.Has("record"));
    EXPECT_EQ(store.Get("record"), "second");
    EXPECT_TRUE(store.Has("empty"));
    EXPECT_EQ(store.Get("empty"), "");
    EXPECT_FALSE(store.Has("Record"));
    EXPECT_EQ(store.Values().size(), 2u);
}

TEST(FailingPrefStore, RefusesWhileSwitchedOffAndKeepsWhatWasThere) {
    FailingPrefStore store;
    ASSERT_TRUE(store.failWrites) << "a new failing store fails from the start";

    const Result<void> refused = store.Set("record", "lost");
    ASSERT_FALSE(refused.ok());
    // The error text has to name the refused key, so a log line shows which value was not saved.
    EXPECT_NE(refused.error().find("record"), std::string::npos) << refused.error();
    EXPECT_FALSE(store.Has("record")) << "a refused first write must not create the key";
    EXPECT_EQ(store.failedWrites, 1);

    // failedWrites counts refusals only: it stays at 1 through the successful Set and reaches 2 at
    // the next refused one.
    store.failWrites = false;
    ASSERT_TRUE(store.Set("record", "kept").ok());
    EXPECT_EQ(store.failedWrites, 1);

    store.failWrites = true;
    EXPECT_FALSE(store.Set("record", "lost again").ok());
    EXPECT_EQ(store.Get("record"), "kept");
    EXPECT_EQ(store.failedWrites, 2);
}

TEST(MemoryPrefStore, RemovesAndListsKeysByPrefixInByteOrder) {
    MemoryPrefStore store;
    // The keys go in unsorted, so a listing in insertion order would fail. "Sav" is one byte
    // shorter than the prefix "Save" and must not match it.
    for (const char* key :
         {"Save.corrupt-2", "Save", "Save.corrupt-1", "Save.corrupt", "Sav", "Other"}) {
        ASSERT_TRUE(store.Set(key, "x").ok());
    }
    using Keys = std::vector<std::string>;
    // "Save.corrupt" has no trailing dash, so it falls outside this prefix but inside the shorter
    // one below.
    EXPECT_EQ(store.Keys("Save.corrupt-").value(), (Keys{"Save.corrupt-1", "Save.corrupt-2"}));
    EXPECT_EQ(store.Keys("Save").value(),
              (Keys{"Save", "Save.corrupt", "Save.corrupt-1", "Save.corrupt-2"}));
    EXPECT_EQ(store.Keys("").value().size(), 6u) << "the empty prefix lists every key";
    EXPECT_TRUE(store.Keys("Zzz").value().empty());

    ASSERT_TRUE(store.Remove("Save.corrupt-1").ok());
    ASSERT_TRUE(store.Remove("never stored").ok()) << "removing nothing is no error";
    EXPECT_FALSE(store.Has("Save.corrupt-1"));
    EXPECT_EQ(store.Keys("Save.corrupt-").value(), (Keys{"Save.corrupt-2"}));
}

// A failed read is an error, not an absent value; Get and Has, for settings, read it as absent
// and say so.
TEST(FailingPrefStore, FailsReadsOnDemandWithoutTouchingTheValues) {
    FailingPrefStore store;
    // A new failing store refuses writes, so they are switched on first to get a value in place.
    store.failWrites = false;
    ASSERT_TRUE(store.Set("record", "kept").ok());
    std::vector<std::string> errors;
    Log::SetConsoleEnabled(false);
    // The sink holds a reference to errors, so it has to be removed before that local goes out of
    // scope.
    const int sink = Log::AddSink([&](const LogRecord& r) {
        if (r.level == LogLevel::Error) errors.emplace_back(r.text);
    });

    store.failReads = true;
    const auto read = store.Read("record");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("record"), std::string::npos) << read.error();
    EXPECT_FALSE(store.Keys("").ok());
    EXPECT_EQ(store.Get("record"), std::nullopt);
    EXPECT_FALSE(store.Has("record"));
    EXPECT_EQ(errors.size(), 2u) << "Get and Has each log the failed read";
    // Read, Keys, Get and Has each count as one failed read, which makes four, though only Get and
    // Has write to the log.
    EXPECT_EQ(store.failedReads, 4);

    store.failReads = false;
    // failNextReads works while failReads is off and runs out by itself: two reads fail, the third
    // succeeds, and the total goes from 4 to 6.
    store.failNextReads = 2;
    EXPECT_FALSE(store.Read("record").ok());
    EXPECT_FALSE(store.Read("record").ok());
    EXPECT_EQ(store.Read("record").value(), "kept") << "only the next two reads fail";
    EXPECT_EQ(store.failedReads, 6);

    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
}

TEST(FailingPrefStore, RefusesRemovalsWhileWritesAreOff) {
    FailingPrefStore store;
    store.failWrites = false;
    ASSERT_TRUE(store.Set("record", "kept").ok());
    store.failWrites = true;
    // A refused Remove counts in failedWrites just as a refused Set does, and the value stays.
    EXPECT_FALSE(store.Remove("record").ok());
    EXPECT_EQ(store.Get("record"), "kept");
    EXPECT_EQ(store.failedWrites, 1);
}

TEST(WorldPrefs, EachWorldHasItsOwnStoreUntilOneIsInstalledAndAfterItIsRemoved) {
    World first;
    World second;
    {
        // Prefs() answers with the store of the current world, and the Scope makes first current
        // until the block ends.
        World::Scope current(first);
        ASSERT_TRUE(Prefs().Set("where", "first's own").ok());
        EXPECT_EQ(&Prefs(), &first.prefs());
    }
    EXPECT_FALSE(second.prefs().Has("where")) << "two worlds never share a store";

    MemoryPrefStore mine;
    // The world uses the caller's object itself, as the address check below shows. mine is
    // destroyed before second, so SetPrefs(nullptr) has to detach it first.
    second.SetPrefs(&mine);
    {
        World::Scope current(second);
        EXPECT_EQ(&Prefs(), &mine);
        ASSERT_TRUE(Prefs().Set("where", "mine").ok());
    }
    EXPECT_EQ(first.prefs().Get("where"), "first's own");

    second.SetPrefs(nullptr);
    EXPECT_NE(&second.prefs(), &mine);
    // "where" was written to mine, so finding it here would mean that the write had also reached
    // the world's own store.
    EXPECT_FALSE(second.prefs().Has("where")) << "the world's own store lives on underneath";
}

TEST(WorldPrefs, OutsideEveryWorldTheStoreRefusesReadsAndWrites) {
    // The refusals below hold only with no current world, so a Scope still alive at this point
    // would make them meaningless.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Prefs().Read("where").ok());
    EXPECT_FALSE(Prefs().Set("where", "nowhere").ok());
    EXPECT_FALSE(Prefs().Remove("where").ok());
    EXPECT_FALSE(Prefs().Keys("").ok());
}

}  // namespace
}  // namespace engine
