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
// - Every level template that a Level asset of such a folder names follows the level grammar
//   (game/level_grammar.h), each finding with the template's file and JSON pointer.
//
// The grammar's two fairness rules (the first hazard's distance, a reachable gap in every
// hazard row) are errors while kFairnessRulesFailTheCheck is on, as it is: every shipped
// level meets them. Off, their findings are handed back as warnings (the program prints them
// and passes), for a designer who roughs out a level before making it fair.

#include <string>
#include <vector>

#include "engine/data/check.h"

/// Whether the fairness rules fail the content check (see above).
inline constexpr bool kFairnessRulesFailTheCheck = true;

/// The checks above, for CheckContent. Findings that are only warnings go to `*warnings`
/// (dropped when it is null); the vector must outlive the checks' use.
[[nodiscard]] engine::data::ContentChecks GameContentChecks(
    std::vector<std::string>* warnings = nullptr);
