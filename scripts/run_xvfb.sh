#!/usr/bin/env bash
# Runs a command on a virtual display (Xvfb, 1280x720, software OpenGL), e.g.
#   scripts/run_xvfb.sh build/release/pitchburst --screenshot docs/sample_course_start.png
# Uses the display already set, if any.
set -euo pipefail
if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 ${PB_XVFB_SCREEN:-1280x720x24} -nolisten tcp" "$@"
