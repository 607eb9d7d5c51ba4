#pragma once
// The preference store: strings by string keys, kept on the device between runs.
//
// Every write is durable when it returns (one transaction on desktop, localStorage in the
// browser). The game keeps its stored record here; other tables of the same file (the
// analytics queue) belong to their own modules. The platform back end installs the store
// the game uses; tests use the in-memory store or the one that fails on demand.
//
// Stores are used from the game's thread only; none of them locks.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.h"

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;

    /// Whether a value is stored under the key.
    [[nodiscard]] virtual bool Has(const std::string& key) const = 0;
    /// The value stored under the key, or nothing.
    [[nodiscard]] virtual std::optional<std::string> Get(const std::string& key) const = 0;
    /// Stores the value under the key, replacing any earlier one, durably before it returns.
    /// On an error the value stored before (or its absence) is kept.
    virtual Result<void> Set(const std::string& key, const std::string& value) = 0;
};

/// Keeps everything in memory; for tests and for the headless program without a data folder.
class MemoryPrefStore : public PrefStore {
public:
    bool Has(const std::string& key) const override;
    std::optional<std::string> Get(const std::string& key) const override;
    Result<void> Set(const std::string& key, const std::string& value) override;

    /// Everything stored, for tests to inspect.
    const std::map<std::string, std::string>& Values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

/// An in-memory store whose writes fail while `failWrites` is set, to test what the game does
/// when its store cannot be written (tests run as root, so a read-only folder stops nothing).
class FailingPrefStore : public MemoryPrefStore {
public:
    bool failWrites = true;  ///< while set, Set refuses with an error and stores nothing
    int failedWrites = 0;    ///< writes refused so far

    Result<void> Set(const std::string& key, const std::string& value) override;
};

/// The store the game reads and writes. Never null: until a back end installs one, an
/// in-memory store serves.
PrefStore& Prefs();
/// Installs the store the game uses from now on; the caller keeps ownership and must keep it
/// alive while installed. Passing nullptr goes back to the built-in in-memory store.
void SetPrefs(PrefStore* store);

}  // namespace engine
