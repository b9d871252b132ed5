#!/usr/bin/env bash
# Sets up, builds the sanitizer build and runs every test in it, then the browser build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh asan-ubsan
ctest --preset asan-ubsan -j "$(nproc 2>/dev/null || echo 2)" "$@"
# The browser build: its page in headless Chromium and its runner for node against the shipped
# hashes (a first run also builds SDL2, Bullet and SQLite for it once; see docs/web.md).
./scripts/web.sh --test
# A minute of fuzzing the scene loader, where clang (libFuzzer) is there.
if command -v clang++ >/dev/null 2>&1; then
    ./scripts/fuzz.sh 60
fi
