#!/usr/bin/env bash
# CPU use of the idle menu in a window: runs the simulator under a virtual X display at a screen
# size, waits until the menu has replaced the splash, then reports the share of one core the game
# used over the next seconds (from its /proc/<pid>/stat times).
#   tools/idle-cpu.sh [build/game/plinkora] [WIDTHxHEIGHT] [SECONDS]
set -euo pipefail
bin=${1:-build/game/plinkora}
size=${2:-360x640}
secs=${3:-10}
settle=7
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
# The window opens at the screen's size, so the virtual display must hold it.
xvfb-run -a -s "-screen 0 1200x2000x24" env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER sh -c '
    "$0" --screen "$1" --documents "$2" --backend none >/dev/null 2>&1 &
    pid=$!
    sleep "$3"
    ticks() { awk "{print \$14 + \$15}" "/proc/$pid/stat"; }
    before=$(ticks)
    sleep "$4"
    after=$(ticks)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$4" -v size="$1" \
        "BEGIN { printf \"idle menu %s: %.2f %% of one core over %d s\n\", size, 100 * (b - a) / hz / s, s }"
' "$bin" "$size" "$docs" "$settle" "$secs"
