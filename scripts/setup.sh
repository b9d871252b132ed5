#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and builds the given presets
# (default: release). Safe to run again.
#   setup.sh [--play] [PRESET...]
# --play: only what the game's two programs need to build and run, no test, benchmark or
# packaging tools; builds the `play` preset's pitchburst and pitchburst-sim and nothing else.
# PB_JOBS sets the build's parallel jobs (default: every core).
# Installing needs root: anyone else is shown the one command to run as root, and nothing happens.
set -euo pipefail
cd "$(dirname "$0")/.."

game_packages=(build-essential cmake ninja-build pkg-config
               libsdl2-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev
               fonts-dejavu-core fonts-bebas-neue libgl-dev libegl-dev libgl1-mesa-dri)
# Tests, benchmarks, the virtual display for the window's tests, and the icon, package and
# metadata tools that the install tests use.
dev_packages=(git xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev
              librsvg2-bin dpkg-dev file appstream desktop-file-utils man-db)

play=0
if [ "${1:-}" = "--play" ]; then
    play=1
    shift
fi
packages=("${game_packages[@]}")
((play)) || packages+=("${dev_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    install_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup: missing Debian packages: ${missing[*]}" >&2
        echo "setup: run this as root, then run this script again:" >&2
        echo "  $install_line" >&2
        exit 1
    fi
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

presets=("$@")
((${#presets[@]})) || { if ((play)); then presets=(play); else presets=(release); fi; }
jobs=${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    if ((play)); then
        cmake --build --preset "$preset" -j "$jobs" --target pitchburst-sim pitchburst
    else
        cmake --build --preset "$preset" -j "$jobs"
    fi
done
