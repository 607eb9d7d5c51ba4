/*
 * Keeps preferences in a map in memory, can refuse writes on demand, and decides which store is in
 * use. Prefs() reads the installed pointer on every call, so a reference taken earlier still names
 * the old store after SetPrefs.
 */
#include "engine/core/prefs.h"

namespace engine {

bool MemoryPrefStore::Has(const std::string& key) const {
    return values_.find(key) != values_.end();
}

std::optional<std::string> MemoryPrefStore::Get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

Result<void> MemoryPrefStore::Set(const std::string& key, const std::string& value) {
    values_.insert_or_assign(key, value);
    return {};
}

Result<void> FailingPrefStore::Set(const std::string& key, const std::string& value) {
    if (failWrites) {
        ++failedWrites;
        return Error{"preference store: cannot save '" + key + "': writes are switched off"};
    }
    // The qualified name bypasses virtual dispatch; a plain Set here would call itself without
    // end.
    return MemoryPrefStore::Set(key, value);
}

namespace {

PrefStore* installedStore = nullptr;

// A function-local static, so the fallback exists before any other static initialiser asks
// for it.
MemoryPrefStore& BuiltInStore() {
    static MemoryPrefStore store;
    return store;
}

}  // namespace

PrefStore& Prefs() {
    return installedStore != nullptr ? *installedStore : BuiltInStore();
}

void SetPrefs(PrefStore* store) {
    installedStore = store;
}

}  // namespace engine
