#!/usr/bin/env bash
# Sets up what the game needs, builds its two programs and starts the game. Without a display it
# plays the first level headless through pitchburst-sim and ends with a one-line verdict. Extra
# arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --play
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/play/pitchburst "$@"
fi
scene=3 script=assets/scripts/level03_complete.txt what="level 1 with its solution"
if [ ! -f "$script" ]; then
    scene=99 script=assets/scripts/sample_course.txt what="the sample course"
fi
echo "play: no display here; playing $what headless (pitchburst-sim)."
set +e
out=$(build/play/pitchburst-sim --scene "$scene" --script "$script" --until-outcome "$@")
status=$?
set -e
printf '%s\n' "$out"
verdict=$(sed -n 's/^verdict: //p' <<<"$out")
if [ "$status" -ne 0 ]; then
    echo "play: the run did not go through (exit status $status)"
    exit "$status"
fi
echo "play: ${verdict:-no verdict}"
