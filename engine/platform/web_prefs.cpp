#include "engine/platform/web_prefs.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/storable_text.h"

namespace engine {

namespace {

// Every access may throw (storage switched off, a sandboxed frame), so each is caught here.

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

// 1 when the key has a value, 0 when not, -1 when the storage cannot be read.
EM_JS(int, dogrun_storage_has, (const char* key), {
    try {
        return window.localStorage.getItem(UTF8ToString(key)) !== null ? 1 : 0;
    } catch (e) {
        return -1;
    }
});

// The value as a malloc'd UTF-8 buffer (its byte length in *length), or 0 when the key has no
// value or the storage cannot be read (*length is then -1).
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

// 0 on success; 1 on failure, with the browser's reason in `reason` (UTF-8, cut to fit).
EM_JS(int, dogrun_storage_set, (const char* key, const char* value, char* reason, int size), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ": " + e.message : e), reason, size);
        return 1;
    }
});

void WarnUnreadable(const std::string& key) {
    Log::Warning("prefs", "localStorage cannot be read; '" + key + "' reads as absent");
}

}  // namespace

bool LocalStoragePrefStore::Available() { return dogrun_storage_available() != 0; }

bool LocalStoragePrefStore::Has(const std::string& key) const {
    if (!IsStorableText(key)) return false;
    const int has = dogrun_storage_has(key.c_str());
    if (has < 0) WarnUnreadable(key);
    return has > 0;
}

std::optional<std::string> LocalStoragePrefStore::Get(const std::string& key) const {
    if (!IsStorableText(key)) return std::nullopt;
    int length = 0;
    char* buffer = dogrun_storage_get(key.c_str(), &length);
    if (!buffer) {
        if (length < 0) WarnUnreadable(key);
        return std::nullopt;
    }
    std::string value(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    return value;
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

}  // namespace engine
