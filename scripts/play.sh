#!/usr/bin/env bash
# Plays the game in a window; on a machine without a display it says so and runs the game
# headless instead (tapping through the title into the game scene), printing the trace and
# writing a picture of the last frame to build/play.png.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/release/app/dogrun
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "play: no display here; running headless instead (picture: build/play.png)"
exec "$exe" --headless --frames 240 --input scripts/play_taps.jsonl --trace - \
  --screenshot build/play.png "$@"
