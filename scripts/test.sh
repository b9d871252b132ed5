#!/usr/bin/env bash
# Sets up, builds the sanitizer build and runs every test in it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh asan-ubsan
ctest --preset asan-ubsan -j "$(nproc 2>/dev/null || echo 2)" "$@"
# A minute of fuzzing the scene loader, where clang (libFuzzer) is there.
if command -v clang++ >/dev/null 2>&1; then
    ./scripts/fuzz.sh 60
fi
