#!/usr/bin/env bash
# Builds the fuzzers (clang, AddressSanitizer, UBSan with float-cast-overflow) and runs the scene
# loader's for the given number of seconds (default 60), starting from the shipped scenes and
# prefabs, then the script and catalogue readers' for a third of that, from the shipped scripts and
# catalogues. Inputs that fail are kept in build/fuzz/findings/; the exit status is non-zero when
# there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

corpus=build/fuzz/corpus
findings=build/fuzz/findings
mkdir -p "$corpus" "$findings"
# The corpus grows from run to run; the shipped scenes are its seed and are copied in each time.
cp assets/scenes/*.json assets/scenes/prefabs/*.json "$corpus"/

export PITCHBURST_ASSETS="$PWD/assets"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer.supp:print_suppressions=0"
build/fuzz/fuzz/scene_loader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict=fuzz/scene.dict -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"

text_corpus=build/fuzz/text_corpus
mkdir -p "$text_corpus"
cp assets/scripts/*.txt assets/lang/*.po "$text_corpus"/
build/fuzz/fuzz/text_readers_fuzz -max_total_time="$(( (seconds + 2) / 3 ))" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$findings/text-" -print_final_stats=1 "$text_corpus"
