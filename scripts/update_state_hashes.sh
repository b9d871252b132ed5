#!/usr/bin/env bash
# Writes NAME.hash beside every shipped input script: the scene it is replayed in and the hash of
# the state it ends in. Run it when a change is meant to move what a script ends with, and read the
# diff of the hashes: every changed one is a script whose run now ends elsewhere.
#   scripts/update_state_hashes.sh [BUILD_DIR]      (default build/release)
# A script with no hash yet takes its scene from its name (levelNN_...: NN) or from a "scene" line;
# name one with:  echo "scene N" > assets/scripts/NAME.hash
set -euo pipefail
cd "$(dirname "$0")/.."
sim="${1:-build/release}/pitchburst-sim"
[ -x "$sim" ] || { echo "no $sim: build first" >&2; exit 2; }
for script in assets/scripts/*.txt; do
    name=$(basename "$script" .txt)
    hash_file="assets/scripts/$name.hash"
    scene=""
    [ -f "$hash_file" ] && scene=$(awk '$1 == "scene" { print $2 }' "$hash_file")
    [ -z "$scene" ] && scene=$(awk '$1 == "scene" { print $2; exit }' "$script")
    if [ -z "$scene" ] && [[ "$name" =~ ^level([0-9][0-9])_ ]]; then scene=$((10#${BASH_REMATCH[1]})); fi
    if [ -z "$scene" ]; then
        echo "$name: no scene; write \"scene N\" into $hash_file" >&2
        exit 1
    fi
    hash=$("$sim" --quiet --state-hash --scene "$scene" --script "$script" | awk '$1 == "state-hash:" { print $2 }')
    printf '# pitchburst-sim --scene %s --script %s --state-hash\nscene %s\nstate-hash %s\n' \
        "$scene" "$name.txt" "$scene" "$hash" > "$hash_file"
done
