#!/usr/bin/env bash
# Plays the game in a window; on a machine without a display it says so and lets the
# autopilot play three rounds headless instead, printing a line per round and writing a
# picture of the last finish to build/play.png (its record goes to build/play-data).
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${DOGRUN:-build/release/app/dogrun}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "play: no display here; the autopilot plays headless instead (picture: build/play.png)"
mkdir -p build/play-data
"$exe" --headless --bot --levels 3 --data-dir build/play-data --trace - \
  --screenshot build/play.png "$@" | python3 -c '
import json, sys
for line in sys.stdin:
    try:
        e = json.loads(line)
    except ValueError:
        continue
    if e.get("event") == "log" and e.get("level") != "info":
        print("play: " + e["level"] + ": " + e["text"])
    elif e.get("event") == "log" and (" complete with " in e["text"] or " lost with " in e["text"]):
        print("play: frame %d: %s" % (e["frame"], e["text"]))
    elif e.get("event") == "summary":
        print("play: %(rounds)d rounds, %(won)d won, %(lost)d lost, %(frames)d frames" % e)
'
