#pragma once
// The game's own checks of its content, run by the content check (`dogrun --check-content`)
// on top of the engine's (engine/data/check.h):
//
//   std::vector<std::string> errors = engine::data::CheckContent(source, GameContentChecks());
//
// - Every level manager of a listed scene counts levels that exist: each Level from 1 to its
//   levelCount must be an asset at "<levelFolderPath>/<n>". Missing levels are reported one
//   message per run of consecutive numbers ("there are no Levels 13 to 2147483647"), and the
//   check looks only at the files the folder holds, so a count of two billion costs no more
//   than a count of twelve.

#include "engine/data/check.h"

/// The checks above, for CheckContent.
[[nodiscard]] engine::data::ContentChecks GameContentChecks();
