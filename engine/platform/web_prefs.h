#pragma once
// The browser's preference store: the page's localStorage, one item per key, holding exactly
// the text the desktop store keeps in its table (the stored record is the same JSON under the
// same key). Emscripten only.
//
// localStorage keeps text as UTF-16 strings, so the store takes keys and values that are valid
// UTF-8 without NUL characters (everything the game stores); anything else is refused with an
// error rather than stored changed. A write is done when Set returns (the browser writes it to
// disk on its own schedule and keeps it across reloads and restarts). Where the page may not
// use localStorage (storage switched off, a sandboxed frame) reads fail with an error and
// writes fail with the browser's reason; the game plays on with the record in memory.
//
// One tab at a time keeps the record: the page (index.html) claims a Web Lock before the game
// starts and holds it while it lives (the browser lets go when the tab closes or crashes). A
// tab that cannot get it within a moment, because another tab of the game holds it, plays from
// memory (OwnedByThisTab is false). Where the browser has no Web Locks (an old one, or a page
// not served securely), every tab owns the store, as before.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/prefs.h"

namespace engine {

class LocalStoragePrefStore final : public PrefStore {
public:
    /// Whether the page can read and write localStorage at all.
    [[nodiscard]] static bool Available();
    /// Whether this tab holds the page's claim on the store (see above).
    [[nodiscard]] static bool OwnedByThisTab();

    Result<std::optional<std::string>> Read(const std::string& key) const override;
    Result<void> Set(const std::string& key, const std::string& value) override;
    Result<void> Remove(const std::string& key) override;
    Result<std::vector<std::string>> Keys(const std::string& prefix) const override;
};

}  // namespace engine
