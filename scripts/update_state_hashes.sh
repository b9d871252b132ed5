#!/usr/bin/env bash
# Writes the state hash that each shipped script ends in beside it (assets/scripts/NAME.hash), after a
# change that is meant to move objects or saved values. Review the diff before committing it.
# usage: scripts/update_state_hashes.sh [PITCHBURST_SIM [WEB_SIM_JS]]
#   PITCHBURST_SIM  the desktop runner (default: build/release/pitchburst-sim)
#   WEB_SIM_JS      the browser build's runner for node (default: build/web-node/pitchburst-sim.js,
#                   from scripts/web.sh); when it is there, every script must end in the same state
#                   in it as on the desktop, or nothing is written
# Both builds compute the same bits (docs/web.md): a script that ends elsewhere in the browser is a
# fault to mend, not a second hash to keep.
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/release/pitchburst-sim}
web_sim=${2:-build/web-node/pitchburst-sim.js}
[ -x "$sim" ] || { echo "update_state_hashes: no runner at $sim" >&2; exit 1; }
have_web=0
if [ -f "$web_sim" ]; then
    have_web=1
elif [ -n "${2:-}" ]; then
    echo "update_state_hashes: no browser runner at $web_sim" >&2
    exit 1
else
    echo "update_state_hashes: no $web_sim (scripts/web.sh builds it); the browser build is not compared" >&2
fi
kept_files=(assets/scripts/*.hash)
new_files=()
trap 'rm -f "${new_files[@]}"' EXIT
for kept in "${kept_files[@]}"; do
    script=${kept%.hash}.txt
    scene=$(awk '$1 == "scene" {print $2}' "$kept")
    out=$("$sim" --quiet --state-hash --scene "$scene" --script "$script" 2>/dev/null)
    hash=$(awk '$1 == "state-hash:" {print $2}' <<<"$out")
    verdict=$(sed -n 's/^verdict: //p' <<<"$out")
    [ -n "$hash" ] || { echo "update_state_hashes: $script printed no state hash" >&2; exit 1; }
    if ((have_web)); then
        web_out=$(node --no-experimental-fetch "$web_sim" --quiet --state-hash --scene "$scene" --script "$script" 2>/dev/null)
        web_hash=$(awk '$1 == "state-hash:" {print $2}' <<<"$web_out")
        web_verdict=$(sed -n 's/^verdict: //p' <<<"$web_out")
        if [ "$web_hash" != "$hash" ] || [ "$web_verdict" != "$verdict" ]; then
            echo "update_state_hashes: $script ends elsewhere in the browser runner: $web_hash \"$web_verdict\", not $hash \"$verdict\"; nothing written" >&2
            exit 1
        fi
    fi
    {
        echo "# pitchburst-sim --scene $scene --script $(basename "$script") --state-hash"
        echo "scene $scene"
        echo "state-hash $hash"
        echo "verdict $verdict"
    } > "$kept.new"
    new_files+=("$kept.new")
done
# Written only once every script has been played, so a refusal leaves the kept files as they were.
for kept in "${kept_files[@]}"; do
    if cmp -s "$kept" "$kept.new"; then rm "$kept.new"; else mv "$kept.new" "$kept"; echo "updated $kept"; fi
done
new_files=()
