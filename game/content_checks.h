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
//   than a count of twelve. A level file numbered past levelCount is never played: an error
//   too (the game itself simply never loads it). A level file that exists but cannot be read
//   is reported by its own problem, not as a missing level.
// - Every template in a folder of level templates (a folder holding a template that a Level
//   names) is named by some Level; one that is not is a level nobody plays. A Level whose
//   template is missing is reported where it names it, by the engine's check.

#include "engine/data/check.h"

/// The checks above, for CheckContent.
[[nodiscard]] engine::data::ContentChecks GameContentChecks();
