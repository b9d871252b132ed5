#!/usr/bin/env bash
# Start-up to the first frame, median of N runs of one scene under the virtual display: the wall
# time the game reports with --fps, and the CPU time (user + system, from /usr/bin/time) of a run
# that saves its first frame and exits. On a shared, busy machine the CPU figure is the steadier one.
#   bench/first_frame.sh [BINARY] [SCENE] [RUNS]     (defaults: build/release/pitchburst 42 9)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/release/pitchburst}"
scene="${2:-42}"
runs="${3:-9}"
shot="$(mktemp --suffix=.png)"
trap 'rm -f "$shot"' EXIT
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
walls=()
cpus=()
for _ in $(seq "$runs"); do
    line="$("$here/scripts/run_xvfb.sh" "$binary" --scene "$scene" --fps --screenshot "$shot" --after 0.2 2>&1 |
            grep -o 'first frame after [0-9]*' || true)"
    [ -n "$line" ] || { echo "no start-up figure from $binary" >&2; exit 1; }
    walls+=("${line##* }")
    cpu="$("$here/scripts/run_xvfb.sh" /usr/bin/time -f '%U %S' "$binary" --scene "$scene" --screenshot "$shot" 2>&1 >/dev/null |
           tail -1 | awk '{printf "%d", ($1 + $2) * 1000}')"
    cpus+=("$cpu")
done
echo "scene $scene, $runs runs: first frame after $(median "${walls[@]}") ms wall, $(median "${cpus[@]}") ms CPU (medians)"
