#!/usr/bin/env bash
# Makes and proves the courses of many seeds, then plays each made course's solution through the
# headless runner from its two files, as a player's game would load them:
#   bench/course_seeds.sh [--first S] [--count N] [--processes P] [--keep DIR]
# (defaults: seeds 1 to 1000, one process per core, a temporary DIR). It prints course_bench's lines
# and summary, then one line per course the runner did not finish with "reached the goal", and how
# many did. Exits 1 if a seed got no course or a course was not completed. Hours of CPU for 1000
# seeds: a benchmark and a proof, not a test of ctest. Needs a release build.
set -euo pipefail
cd "$(dirname "$0")/.."
first=1 count=1000 processes=$(nproc) keep=
while [ $# -gt 0 ]; do
    case $1 in
        --first) first=$2; shift 2 ;;
        --count) count=$2; shift 2 ;;
        --processes) processes=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "usage: $0 [--first S] [--count N] [--processes P] [--keep DIR]" >&2; exit 2 ;;
    esac
done
bench=build/release/bench/course_bench sim=build/release/pitchburst-sim
[ -x "$bench" ] && [ -x "$sim" ] || { echo "course_seeds: build the release preset first" >&2; exit 1; }
if [ -z "$keep" ]; then
    keep=$(mktemp -d)
    trap 'rm -rf "$keep"' EXIT
fi
mkdir -p "$keep"
status=0
"$bench" --first "$first" --count "$count" --processes "$processes" --keep "$keep" || status=1
played=0 failed=0
export sim
while read -r line; do
    played=$((played + 1))
    [ "${line#*: }" = "verdict: reached the goal" ] || { echo "not completed: $line"; failed=$((failed + 1)); }
done < <(find "$keep" -name '*.json' -print0 | sort -z | xargs -0 -r -n 1 -P "$processes" sh -c \
    'out=$("$sim" --quiet --file "$1" --script "${1%.json}.txt" 2>&1 | grep "^verdict: " || echo "verdict: none"); echo "$(basename "${1%.json}"): $out"' _)
echo "runner: $played courses played from their files, $((played - failed)) reached the goal"
[ "$failed" -eq 0 ] || status=1
exit "$status"
