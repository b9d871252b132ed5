#!/usr/bin/env bash
# The Debian package of this build: its file list has everything an install has, its dependencies
# name the libraries and the font the game opens, and its unpacked tree runs.
# usage: package_test.sh BUILD_DIR SOURCE_DIR; exits 77 (skipped) without dpkg-deb.
BUILD=$1
SOURCE=$2
. "$(dirname "$0")/common.sh"
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: skipped"; exit 77; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$(find "$out" -maxdepth 1 -name 'pitchburst_*.deb')
[ -n "$deb" ] || fail "no pitchburst_*.deb in $(ls "$out")"

listed=$(dpkg-deb -c "$deb" | awk '{print $6}')
while read -r f; do
    grep -qxF "./usr/$f" <<<"$listed" || fail "the package lacks /usr/$f"
done < <(expected_files "$BUILD")
if grep -v -e '^\./usr/' -e '^\./$' <<<"$listed"; then fail "files outside /usr"; fi
grep -q -e 'tests/' -e 'bench' <<<"$listed" && fail "test or benchmark programs in the package"

[ "$(dpkg-deb -f "$deb" Package)" = pitchburst ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 libbullet libsqlite3-0 fonts-dejavu-core; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

dpkg-deb -x "$deb" "$out/root"
check_runs_from_tree "$out/root/usr"
echo "package: ok ($(basename "$deb"))"
