#!/usr/bin/env bash
# Sets up, builds and starts the game. Without a display it plays the sample course headless and
# prints the outcome. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh release
if [ -x build/release/pitchburst ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec build/release/pitchburst "$@"
fi
echo "play: no display here; playing the sample course headless (pitchburst-sim)."
exec build/release/pitchburst-sim --scene 99 --script assets/scripts/sample_course.txt "$@"
