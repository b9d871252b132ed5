#!/usr/bin/env bash
# Writes the state hash that each shipped script ends in beside it (assets/scripts/NAME.hash), after a
# change that is meant to move objects or saved values. Review the diff before committing it.
# usage: scripts/update_state_hashes.sh [PITCHBURST_SIM]   (default: build/release/pitchburst-sim)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/release/pitchburst-sim}
for kept in assets/scripts/*.hash; do
    script=${kept%.hash}.txt
    scene=$(awk '$1 == "scene" {print $2}' "$kept")
    hash=$("$sim" --quiet --state-hash --scene "$scene" --script "$script" 2>/dev/null | awk '$1 == "state-hash:" {print $2}')
    [ -n "$hash" ] || { echo "update_state_hashes: $script printed no state hash" >&2; exit 1; }
    { echo "# pitchburst-sim --scene $scene --script $(basename "$script") --state-hash"; echo "scene $scene"; echo "state-hash $hash"; } > "$kept.new"
    if cmp -s "$kept" "$kept.new"; then rm "$kept.new"; else mv "$kept.new" "$kept"; echo "updated $kept"; fi
done
