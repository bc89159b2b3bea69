#!/usr/bin/env bash
# CPU use of the idle menu in a window: runs the simulator under a virtual X display at a screen
# size, waits until the menu has replaced the splash, then reports the share of one core the game
# used over the next seconds (from its /proc/<pid>/stat times).
#   tools/idle-cpu.sh [build/game/plinkora] [WIDTHxHEIGHT] [SECONDS] [simulator flags...]
# With no flags the game runs without a backend (--backend none), so the menu comes after 5 s.
set -euo pipefail
bin=${1:-build/game/plinkora}
size=${2:-360x640}
secs=${3:-10}
shift $(( $# < 3 ? $# : 3 ))
[ $# -gt 0 ] || set -- --backend none
settle=7
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
# The window opens at the screen's size, so the virtual display must hold it.
xvfb-run -a -s "-screen 0 1200x2000x24" env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER sh -c '
    bin=$0 size=$1 docs=$2 settle=$3 secs=$4
    shift 5
    "$bin" --screen "$size" --documents "$docs" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    ticks() { awk "{print \$14 + \$15}" "/proc/$pid/stat"; }
    before=$(ticks)
    sleep "$secs"
    after=$(ticks)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$secs" -v size="$size" \
        "BEGIN { printf \"idle menu %s: %.2f %% of one core over %d s\n\", size, 100 * (b - a) / hz / s, s }"
' "$bin" "$size" "$docs" "$settle" "$secs" -- "$@"
