#!/usr/bin/env bash
# Start-up to the first frame shown, as the game reports it with --fps: the median of N runs of one
# scene under the virtual display.
#   bench/first_frame.sh [BINARY] [SCENE] [RUNS]     (defaults: build/release/pitchburst 42 9)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/release/pitchburst}"
scene="${2:-42}"
runs="${3:-9}"
shot="$(mktemp --suffix=.png)"
trap 'rm -f "$shot"' EXIT
times=()
for _ in $(seq "$runs"); do
    line="$("$here/scripts/run_xvfb.sh" "$binary" --scene "$scene" --fps --screenshot "$shot" --after 0.2 2>&1 |
            grep -o 'first frame after [0-9]* ms' || true)"
    [ -n "$line" ] || { echo "no start-up figure from $binary" >&2; exit 1; }
    times+=("$(echo "$line" | grep -o '[0-9]*')")
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "scene $scene: first frame after ${sorted[$((runs / 2))]} ms (median of $runs: ${sorted[*]})"
