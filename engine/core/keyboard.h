#pragma once
// The keyboard as the world sees it: keys named as the browser's KeyboardEvent.key names
// them ("Escape", "Enter", " ", "ArrowLeft", "a", "p", "F11"), so the desktop, the browser
// and the pointer scripts speak one language. Letters are the lower-case key.
//
// The platform feeds presses and releases as they happen (World::FeedKey); the world samples
// them in its input phase, so within one frame every reader sees the same state. A key that
// went down and up again between two samples still counts as having gone down in the next
// frame (and as released in the one after), so a quick tap is never lost.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Keyboard {
public:
    /// A key went down (`down`) or up since the last sample. Repeats of a held key are ignored.
    void Feed(std::string_view key, bool down);
    /// Takes what was fed since the last sample as this frame's state (the input phase).
    void Sample();

    /// Went down this frame.
    [[nodiscard]] bool WentDown(std::string_view key) const;
    /// Held this frame (from the frame it went down up to the frame before its release).
    [[nodiscard]] bool Held(std::string_view key) const;
    /// Came up this frame.
    [[nodiscard]] bool WentUp(std::string_view key) const;
    /// Any of `keys` went down this frame, or is held.
    [[nodiscard]] bool AnyWentDown(const std::vector<std::string>& keys) const;
    [[nodiscard]] bool AnyHeld(const std::vector<std::string>& keys) const;

    /// Marks a key that went down this frame as used (a UI control's shortcut took it), so
    /// later readers of this frame see it neither go down nor held until it comes up.
    void Consume(std::string_view key);

    /// Lets go of every key (the window lost the focus: no release will come).
    void ReleaseAll();

private:
    struct Key {
        std::string name;
        bool fedDown = false;     // the platform's state
        bool pendingTap = false;  // went down (and maybe up) since the last sample
        bool held = false;
        bool wentDown = false;
        bool wentUp = false;
        bool consumed = false;  // held, but taken by a shortcut
    };
    [[nodiscard]] const Key* Find(std::string_view name) const;
    Key& Get(std::string_view name);

    std::vector<Key> keys_;  // every key seen so far; a handful
};

}  // namespace engine
