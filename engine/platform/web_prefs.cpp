#include "engine/platform/web_prefs.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/storable_text.h"

namespace engine {

namespace {

// Every access may throw (storage switched off, a sandboxed frame), so each is caught here.

// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_storage_available, (), {
    try {
        var s = window.localStorage;
        var probe = "__dogrun_probe__";
        s.setItem(probe, probe);
        s.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// 1 when this tab holds the page's claim on the store, or when the page made none.
// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_storage_owned, (), {
    return window.dogrunPage && window.dogrunPage.storeOwned === false ? 0 : 1;
});
// clang-format on

// The keys that begin with `prefix`, each followed by a NUL, as a malloc'd UTF-8 buffer (its
// byte length in *length); 0 with *length -1 when the storage cannot be read.
// JavaScript: kept as written.
// clang-format off
EM_JS(char*, dogrun_storage_keys, (const char* prefix, int* length), {
    var text = "";
    var end = String.fromCharCode(0);  // (a written escape would not survive EM_JS)
    try {
        var s = window.localStorage;
        var start = UTF8ToString(prefix);
        for (var i = 0; i < s.length; ++i) {
            var key = s.key(i);
            if (key !== null && key.indexOf(start) === 0) text += key + end;
        }
    } catch (e) {
        HEAP32[length >> 2] = -1;
        return 0;
    }
    var bytes = lengthBytesUTF8(text);
    var buffer = _malloc(bytes + 1);
    if (!buffer) {
        HEAP32[length >> 2] = -1;
        return 0;
    }
    stringToUTF8(text, buffer, bytes + 1);
    HEAP32[length >> 2] = bytes;
    return buffer;
});
// clang-format on

// 0 on success; 1 on failure, with the browser's reason in `reason` (UTF-8, cut to fit).
// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_storage_remove, (const char* key, char* reason, int size), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 0;
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ": " + e.message : e), reason, size);
        return 1;
    }
});
// clang-format on

// The value as a malloc'd UTF-8 buffer (its byte length in *length), or 0 when the key has no
// value or the storage cannot be read (*length is then -1).
// JavaScript: kept as written.
// clang-format off
EM_JS(char*, dogrun_storage_get, (const char* key, int* length), {
    var value;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        HEAP32[length >> 2] = -1;
        return 0;
    }
    if (value === null) {
        HEAP32[length >> 2] = 0;
        return 0;
    }
    var bytes = lengthBytesUTF8(value);
    var buffer = _malloc(bytes + 1);
    if (!buffer) {
        HEAP32[length >> 2] = -1;
        return 0;
    }
    stringToUTF8(value, buffer, bytes + 1);
    HEAP32[length >> 2] = bytes;
    return buffer;
});
// clang-format on

// 0 on success; 1 on failure, with the browser's reason in `reason` (UTF-8, cut to fit).
// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_storage_set, (const char* key, const char* value, char* reason, int size), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ": " + e.message : e), reason, size);
        return 1;
    }
});
// clang-format on

Error Unreadable(const std::string& what) {
    return Error{"preference store: localStorage cannot be read (" + what + ")"};
}

}  // namespace

bool LocalStoragePrefStore::Available() {
    return dogrun_storage_available() != 0;
}

bool LocalStoragePrefStore::OwnedByThisTab() {
    return dogrun_storage_owned() != 0;
}

Result<std::optional<std::string>> LocalStoragePrefStore::Read(const std::string& key) const {
    if (!IsStorableText(key)) return std::optional<std::string>();
    int length = 0;
    char* buffer = dogrun_storage_get(key.c_str(), &length);
    if (!buffer) {
        if (length < 0) return Unreadable("'" + key + "'");
        return std::optional<std::string>();
    }
    std::string value(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    return std::optional<std::string>(std::move(value));
}

Result<std::vector<std::string>> LocalStoragePrefStore::Keys(const std::string& prefix) const {
    std::vector<std::string> keys;
    if (!IsStorableText(prefix)) return keys;
    int length = 0;
    char* buffer = dogrun_storage_keys(prefix.c_str(), &length);
    if (!buffer) return Unreadable("its keys");
    const std::string text(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        keys.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::sort(keys.begin(), keys.end());  // byte order, as every store lists them
    return keys;
}

Result<void> LocalStoragePrefStore::Set(const std::string& key, const std::string& value) {
    if (!IsStorableText(key)) {
        return Error{"preference store: the key is not UTF-8 text without NUL characters"};
    }
    if (!IsStorableText(value)) {
        return Error{"preference store: cannot save '" + key +
                     "': the value is not UTF-8 text without NUL characters"};
    }
    char reason[256] = {};
    if (dogrun_storage_set(key.c_str(), value.c_str(), reason, sizeof reason) == 0) return {};
    return Error{"preference store: cannot save '" + key + "' in localStorage: " +
                 (reason[0] ? std::string(reason) : std::string("unknown error"))};
}

Result<void> LocalStoragePrefStore::Remove(const std::string& key) {
    if (!IsStorableText(key)) return {};  // nothing can be stored under it
    char reason[256] = {};
    if (dogrun_storage_remove(key.c_str(), reason, sizeof reason) == 0) return {};
    return Error{"preference store: cannot remove '" + key + "' from localStorage: " +
                 (reason[0] ? std::string(reason) : std::string("unknown error"))};
}

}  // namespace engine
