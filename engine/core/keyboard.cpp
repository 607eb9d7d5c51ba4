#include "engine/core/keyboard.h"

namespace engine {

const Keyboard::Key* Keyboard::Find(std::string_view name) const {
    for (const Key& k : keys_) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

Keyboard::Key& Keyboard::Get(std::string_view name) {
    for (Key& k : keys_) {
        if (k.name == name) return k;
    }
    return keys_.emplace_back(Key{std::string(name)});
}

void Keyboard::Feed(std::string_view key, bool down) {
    if (key.empty()) return;
    Key& k = Get(key);
    if (down && !k.fedDown) k.pendingTap = true;
    k.fedDown = down;
}

void Keyboard::Sample() {
    for (Key& k : keys_) {
        const bool wasHeld = k.held;
        // A press fed since the last sample shows now even if the key is already up again (its
        // release then shows in the next frame); a release and a new press in between count as
        // a new press.
        const bool now = k.fedDown || k.pendingTap;
        k.wentDown = k.pendingTap || (now && !wasHeld);
        k.wentUp = wasHeld && !now;
        k.held = now;
        if (k.wentDown || !now) k.consumed = false;
        k.pendingTap = false;
    }
}

bool Keyboard::WentDown(std::string_view key) const {
    const Key* k = Find(key);
    return k && k->wentDown && !k->consumed;
}

bool Keyboard::Held(std::string_view key) const {
    const Key* k = Find(key);
    return k && k->held && !k->consumed;
}

bool Keyboard::WentUp(std::string_view key) const {
    const Key* k = Find(key);
    return k && k->wentUp;
}

bool Keyboard::AnyWentDown(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys) {
        if (WentDown(key)) return true;
    }
    return false;
}

bool Keyboard::AnyHeld(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys) {
        if (Held(key)) return true;
    }
    return false;
}

void Keyboard::Consume(std::string_view key) {
    for (Key& k : keys_) {
        if (k.name == key && k.held) k.consumed = true;
    }
}

void Keyboard::ReleaseAll() {
    for (Key& k : keys_) k.fedDown = false;
}

}  // namespace engine
