#!/usr/bin/env bash
# make playtest: every shipped level played by the playtesting players (app/playtest.h),
# written with a short introduction to docs/levels.md, each level's map beside its row
# (scripts/level_maps.py: docs/images/levels/N.png). The table names the commit of the
# machines' code (the autopilot's skills and the blind thumbs); local changes to that code are
# said beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/release/app/dogrun
machines=(app/bot.h app/bot.cpp app/thumbs.h app/thumbs.cpp)
rev=$(git log -1 --format=%h -- "${machines[@]}" 2>/dev/null || true)
[ -n "$rev" ] || rev="unknown (no git history)"
if ! git diff --quiet HEAD -- "${machines[@]}" 2>/dev/null; then rev="$rev, with local changes"; fi
out=docs/levels.md
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
cat <<'INTRO'
# The levels, playtested

`make playtest` (`dogrun --headless --playtest`; `--level N` for one level) plays every shipped
level with machines and thumbs, each round from the game scene over a store in memory, and
writes this table. One row per level:

- **s**: seconds of running from the start to the tower; **bones** placed; the hazards by kind;
  **hands**; **tunnels**; **introduces**: the Level asset's note of what it brings.
- **hands-off**: a press at the screen's centre, held still. **expert**: the autopilot (`--bot`).
  For each, the outcome, the bones at the tower and the marker reached (n/top; – when the run was
  lost on the way).
- **casual** and **novice**: the autopilot with a perception delay of 300 / 450 ms and an aim
  error of up to 0.4 / 0.8 units per hazard row (`--bot=casual`, `--bot=novice`), seeds 1–20: the
  win rate, and over the runs won the mean bones at the tower and the mean marker.
- **sweep**: thumbs that never look, steady sideways sweeps about the centre (periods 0.5, 1, 2,
  4 s; a sixth and a third of the screen wide; either way first): the win rate of the 16.
- The level number links to the level's map (`dogrun --level-map N FILE`); the maps of all
  levels follow the table. How to read the levels and change them: [designing-levels.md](designing-levels.md).

INTRO
"$program" --headless --playtest --machines "$rev" --jobs "${JOBS:-$(nproc)}" |
    python3 scripts/level_maps.py --dogrun "$program" --jobs "${JOBS:-$(nproc)}"
} > "$tmp"
mv "$tmp" "$out"
trap - EXIT
echo "make playtest: wrote $out"
