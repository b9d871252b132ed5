#!/usr/bin/env bash
# A staged install (DESTDIR) of this build holds the programs, the assets, the desktop entry, the
# icons, the metainfo and the man pages, and runs from where it lies, also once moved elsewhere.
# usage: staged_install_test.sh BUILD_DIR SOURCE_DIR
BUILD=$1
SOURCE=$2
. "$(dirname "$0")/common.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$BUILD" --prefix /usr >/dev/null

while read -r f; do
    [ -e "$stage/usr/$f" ] || fail "the install lacks $f"
done < <(expected_files "$BUILD")
for s in "${icon_sizes[@]}"; do
    file "$stage/usr/share/icons/hicolor/${s}x${s}/apps/$app_id.png" | grep -q "PNG image data, $s x $s" ||
        fail "the ${s}x${s} icon is not a ${s}x${s} PNG"
done
grep -q '^Exec=pitchburst$' "$stage/usr/share/applications/$app_id.desktop" || fail "the desktop entry does not start pitchburst"
grep -q "^Icon=$app_id\$" "$stage/usr/share/applications/$app_id.desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$stage/usr/share/applications/$app_id.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null || fail "metainfo"
fi
if command -v man >/dev/null; then
    for page in pitchburst pitchburst-sim; do
        w=$(MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/$page.6" 2>&1 >/dev/null)
        [ -z "$w" ] || fail "man page $page: $w"
    done
fi

# Each man page describes every option its program's --help lists.
for page in pitchburst pitchburst-sim; do
    [ -x "$stage/usr/bin/$page" ] && command -v man >/dev/null || continue
    text=$(MANWIDTH=200 man -l "$stage/usr/share/man/man6/$page.6" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
    for option in $("$stage/usr/bin/$page" --help | grep -o -e '--[a-z][a-z-]*' | sort -u); do
        grep -q -e "$option" <<<"$text" || fail "man page $page lacks $option"
    done
done

check_runs_from_tree "$stage/usr"
# Nothing points back at the build: the same tree, moved, still finds its assets.
mv "$stage/usr" "$stage/elsewhere"
check_runs_from_tree "$stage/elsewhere"
echo "staged install: ok"
