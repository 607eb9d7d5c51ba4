/*
 * Supplies the in-memory preference store, a variant that fails on demand, and the choice of store
 * for the current world. Reads pass through Read, which keeps "no value" apart from "could not
 * read"; Get folds both into an empty optional. The failing variant decides whether to refuse
 * first and otherwise hands over to the in-memory code.
 */
#include "engine/core/prefs.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

std::optional<std::string> PrefStore::Get(const std::string& key) const {
    Result<std::optional<std::string>> read = Read(key);
    if (read) return std::move(read).value();
    // The caller cannot tell this case from a missing value; only the log shows the difference.
    Log::Error("prefs", read.error() + "; '" + key + "' reads as absent");
    return std::nullopt;
}

Result<std::optional<std::string>> MemoryPrefStore::Read(const std::string& key) const {
    const auto it = values_.find(key);
    // A missing key is a successful read holding an empty optional, not an error.
    if (it == values_.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
}

Result<void> MemoryPrefStore::Set(const std::string& key, const std::string& value) {
    values_.insert_or_assign(key, value);
    return {};
}

Result<void> MemoryPrefStore::Remove(const std::string& key) {
    values_.erase(key);
    return {};
}

Result<std::vector<std::string>> MemoryPrefStore::Keys(const std::string& prefix) const {
    std::vector<std::string> keys;
    // The map is sorted, so keys sharing a prefix form one run. With "a.x", "b.1", "b.2" and "c",
    // prefix "b." starts at "b.1" and stops at "c".
    for (auto it = values_.lower_bound(prefix);
         it != values_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        keys.push_back(it->first);
    }
    return keys;
}

namespace {

// The countdown is used up before failReads is consulted. With failNextReads at 2 and failReads
// off, two reads fail, the third works and failedReads ends at 2.
bool ReadFails(const FailingPrefStore& store) {
    if (store.failNextReads > 0) {
        --store.failNextReads;
        ++store.failedReads;
        return true;
    }
    if (store.failReads) ++store.failedReads;
    return store.failReads;
}

}  // namespace

Result<std::optional<std::string>> FailingPrefStore::Read(const std::string& key) const {
    if (ReadFails(*this)) {
        return Error{"preference store: cannot read '" + key + "': reads are switched off"};
    }
    // The qualified call bypasses virtual dispatch, which would lead straight back here.
    return MemoryPrefStore::Read(key);
}

Result<void> FailingPrefStore::Set(const std::string& key, const std::string& value) {
    // Refusing before the base call leaves the stored values untouched.
    if (failWrites) {
        ++failedWrites;
        return Error{"preference store: cannot save '" + key + "': writes are switched off"};
    }
    return MemoryPrefStore::Set(key, value);
}

Result<void> FailingPrefStore::Remove(const std::string& key) {
    if (failWrites) {
        ++failedWrites;
        return Error{"preference store: cannot remove '" + key + "': writes are switched off"};
    }
    return MemoryPrefStore::Remove(key);
}

Result<std::vector<std::string>> FailingPrefStore::Keys(const std::string& prefix) const {
    if (ReadFails(*this)) {
        return Error{"preference store: cannot list the keys: reads are switched off"};
    }
    return MemoryPrefStore::Keys(prefix);
}

namespace {

// What Prefs() gives outside every world. It holds nothing, so sharing it shares nothing.
class NoWorldPrefStore final : public PrefStore {
public:
    Result<std::optional<std::string>> Read(const std::string&) const override {
        return Error{kNoWorld};
    }
    Result<void> Set(const std::string&, const std::string&) override { return Error{kNoWorld}; }
    Result<void> Remove(const std::string&) override { return Error{kNoWorld}; }
    Result<std::vector<std::string>> Keys(const std::string&) const override {
        return Error{kNoWorld};
    }

private:
    static constexpr const char* kNoWorld = "there is no current world to store in";
};

}  // namespace

// Looks up the current world on each call, so a reference kept by a caller stays tied to the world
// that was current then.
PrefStore& Prefs() {
    if (World* world = World::Current()) return world->prefs();
    static NoWorldPrefStore none;
    return none;
}

}  // namespace engine
