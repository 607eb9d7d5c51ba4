#pragma once
// Data assets: objects that live outside scenes (the game's data, event channels, levels,
// input schemes). Every user shares the one loaded instance; a reloaded scene meets the same
// asset objects with whatever state they hold. The world owns them for as long as they are
// loaded.

#include <string>

#include "engine/core/handle.h"

namespace engine {

class Asset : public Handled {
public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    ~Asset() override = default;

    /// The asset's name: the last part of its path ("OnLoad" for "data/OnLoad").
    [[nodiscard]] const std::string& name() const { return name_; }
    /// Its path relative to the content folder, without extension.
    [[nodiscard]] const std::string& path() const { return path_; }

    std::string Describe() const override { return "asset \"" + path_ + "\""; }

private:
    friend class World;
    std::string name_;
    std::string path_;
};

}  // namespace engine
