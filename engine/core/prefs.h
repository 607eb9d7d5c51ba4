#pragma once
// The preference store: strings by string keys, kept on the device between runs.
//
// Every write is durable when it returns (one transaction on desktop, localStorage in the
// browser), with one exception: the desktop store defers a write while another program holds
// its file's write lock (see sqlite_prefs.h). The game keeps its stored record here; other
// tables of the same file (the analytics queue) belong to their own modules. The platform back
// end installs the store the game uses; tests use the in-memory store or the one that fails
// on demand.
//
// Reading can fail. Read tells the three answers apart: a value, no value, or an error (an I/O
// error, a damaged file, storage switched off), which says nothing about whether a value is
// stored. Whoever would write over a value it could not read (the stored record) must use
// Read; Get and Has are for settings that may fall back to their default when a read fails.
//
// Stores are used from the game's thread only; none of them locks.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;

    /// The value stored under the key, nothing when none is stored, or an error when the store
    /// could not be read.
    [[nodiscard]] virtual Result<std::optional<std::string>> Read(const std::string& key) const = 0;
    /// Stores the value under the key, replacing any earlier one, durably before it returns.
    /// On an error the value stored before (or its absence) is kept.
    virtual Result<void> Set(const std::string& key, const std::string& value) = 0;
    /// Removes the value under the key, if there is one; like Set, durably, and on an error
    /// the value stays.
    virtual Result<void> Remove(const std::string& key) = 0;
    /// The keys that begin with `prefix`, in byte order.
    [[nodiscard]] virtual Result<std::vector<std::string>> Keys(
        const std::string& prefix) const = 0;

    /// The value, or nothing when none is stored or the read failed (logged as an error).
    [[nodiscard]] std::optional<std::string> Get(const std::string& key) const;
    /// Whether a value is stored; a failed read (logged) counts as no.
    [[nodiscard]] bool Has(const std::string& key) const { return Get(key).has_value(); }
};

/// Keeps everything in memory: for tests, and for the program when no file can be used.
class MemoryPrefStore : public PrefStore {
public:
    Result<std::optional<std::string>> Read(const std::string& key) const override;
    Result<void> Set(const std::string& key, const std::string& value) override;
    Result<void> Remove(const std::string& key) override;
    Result<std::vector<std::string>> Keys(const std::string& prefix) const override;

    /// Everything stored, for tests to inspect.
    const std::map<std::string, std::string>& Values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

/// An in-memory store that fails on demand, to test what the game does when its store cannot
/// be written or read (tests run as root, so a read-only folder stops nothing, and a failing
/// disk cannot be had at will).
class FailingPrefStore : public MemoryPrefStore {
public:
    bool failWrites = true;  ///< while set, Set and Remove refuse with an error and change nothing
    bool failReads = false;  ///< while set, Read and Keys fail with an error
    mutable int failNextReads = 0;  ///< the next this many reads (Read, Keys) fail, then work
    int failedWrites = 0;           ///< writes refused so far
    mutable int failedReads = 0;    ///< reads failed so far

    Result<std::optional<std::string>> Read(const std::string& key) const override;
    Result<void> Set(const std::string& key, const std::string& value) override;
    Result<void> Remove(const std::string& key) override;
    Result<std::vector<std::string>> Keys(const std::string& prefix) const override;
};

/// The store the game reads and writes: the current world's (World::prefs(), installed by the
/// platform's start-up with World::SetPrefs). Outside every world, a store that refuses
/// every read and write with an error, so nothing is read from or written to another world's
/// store by mistake.
PrefStore& Prefs();

}  // namespace engine
