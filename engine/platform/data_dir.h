#pragma once
// The folder where the game keeps its files on desktop (the preference store).

#include <optional>
#include <string>

#include "engine/core/result.h"

namespace engine {

/// The data folder: `override` (the --data-dir flag) if given, else $XDG_DATA_HOME/dogrun
/// (used only when set to an absolute path), else $HOME/.local/share/dogrun. Creates it with
/// its parents if missing; an error if it cannot be created or exists but is not a folder.
[[nodiscard]] Result<std::string> ResolveDataDir(const std::optional<std::string>& override);

}  // namespace engine
