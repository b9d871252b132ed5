# Shared by the install tests: what an install of this build must hold, and a check that a tree
# laid out like /usr runs the game from its own folder.
set -euo pipefail

app_id=org.pitchburst.Pitchburst
icon_sizes=(16 24 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The paths (relative to the prefix) an install must have; pitchburst only when this build made it.
expected_files() {
    local build=$1
    echo bin/pitchburst-sim
    [ -x "$build/pitchburst" ] && echo bin/pitchburst
    echo share/applications/$app_id.desktop
    echo share/metainfo/$app_id.metainfo.xml
    echo share/icons/hicolor/scalable/apps/$app_id.svg
    for s in "${icon_sizes[@]}"; do echo share/icons/hicolor/${s}x${s}/apps/$app_id.png; done
    echo share/man/man6/pitchburst.6
    echo share/man/man6/pitchburst-sim.6
    (cd "$SOURCE/assets" && find . -type f | sed 's|^\./|share/pitchburst/assets/|')
}

# Runs the tree's own pitchburst-sim from elsewhere, with no override, and checks it reads the
# tree's scenes: they validate, a level plays to its end, and a broken scene put into the tree is
# the one it then complains about.
check_runs_from_tree() {
    local prefix=$1 scenes
    scenes=$(find "$SOURCE/assets/scenes" -maxdepth 1 -name '[0-9][0-9]_*.json' | wc -l)
    local out
    out=$(cd / && env -u PITCHBURST_ASSETS "$prefix/bin/pitchburst-sim" --check-scenes) || fail "check-scenes failed in $prefix"
    [ "$out" = "$scenes scenes valid" ] || fail "expected '$scenes scenes valid', got '$out'"

    out=$(cd / && env -u PITCHBURST_ASSETS "$prefix/bin/pitchburst-sim" --scene 3 --quiet --until-outcome \
        --script "$prefix/share/pitchburst/assets/scripts/level03_complete.txt")
    grep -q '^pref leveldone=1$' <<<"$out" || fail "the level did not complete from $prefix: $out"

    echo '{"objects": [{"name": "A", "components": [{"type": "no_such_type"}]}]}' \
        >"$prefix/share/pitchburst/assets/scenes/98_broken.json"
    if out=$(cd / && env -u PITCHBURST_ASSETS "$prefix/bin/pitchburst-sim" --check-scenes 2>&1); then
        fail "a broken scene in the installed assets went unnoticed: $out"
    fi
    grep -q '98_broken.json' <<<"$out" || fail "the error does not name the installed scene: $out"
    rm "$prefix/share/pitchburst/assets/scenes/98_broken.json"
}
