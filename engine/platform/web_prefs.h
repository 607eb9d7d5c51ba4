#pragma once
// The browser's preference store: the page's localStorage, one item per key, holding exactly
// the text the desktop store keeps in its table (the stored record is the same JSON under the
// same key). Emscripten only.
//
// localStorage keeps text as UTF-16 strings, so the store takes keys and values that are valid
// UTF-8 without NUL characters (everything the game stores); anything else is refused with an
// error rather than stored changed. A write is done when Set returns (the browser writes it to
// disk on its own schedule and keeps it across reloads and restarts). Where the page may not
// use localStorage (storage switched off, a sandboxed frame) or it is full, reads find nothing
// and writes fail with the browser's reason, logged by the caller; the game plays on with the
// record in memory.

#include <optional>
#include <string>

#include "engine/core/prefs.h"

namespace engine {

class LocalStoragePrefStore final : public PrefStore {
public:
    /// Whether the page can read and write localStorage at all.
    [[nodiscard]] static bool Available();

    bool Has(const std::string& key) const override;
    std::optional<std::string> Get(const std::string& key) const override;
    Result<void> Set(const std::string& key, const std::string& value) override;
};

}  // namespace engine
