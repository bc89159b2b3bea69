#!/usr/bin/env bash
# The game in a window against the same game headless, in one run, on a virtual X display:
#  - CPU of a scripted classic game of 32 drags (tap Classic at content (140, 299) at 5500 ms, then a
#    drag every 420 ms, left, up, right, down in turn) in a 1080x1920 window, against the same script
#    run headless for the same device time;
#  - the window's peak memory (VmHWM) and whether GL libraries stayed mapped in the game;
#  - the first window frame at 360x640 and 1080x1920: from exec to the game's first present,
#    the median of a few starts.
# The first present is seen by a small preloaded library that wraps SDL_RenderPresent, so any build
# of the game can be measured the same way (an old one too).
#   tools/window-bench.sh [build/game/plinkora] [first-frame starts (default 5)]
set -euo pipefail
bin=$(realpath "${1:-build/game/plinkora}")
starts=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/present.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* Writes the wall-clock time of the first present, in ns, to $WB_FIRST_FRAME. */
void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    static int seen;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (seen++) return;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    const char* path = getenv("WB_FIRST_FRAME");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (f) fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec), fclose(f);
}
EOF
cc -O2 -shared -fPIC -o "$work/present.so" "$work/present.c" -ldl

{
    echo "5500 tap 140 299"
    dx=(-70 0 70 0) dy=(0 -70 0 70)
    for k in $(seq 0 31); do
        echo "$((5500 + 420 * (k + 1))) drag 160 330 $((160 + dx[k % 4])) $((330 + dy[k % 4])) 120"
    done
} >"$work/game.txt"
run_ms=20000

# Headless: the same script over the same device time, offscreen.
hz=$(getconf CLK_TCK)
/usr/bin/time -o "$work/headless" -f "%U %S" "$bin" --headless --screen 1080x1920 --backend none \
    --documents "$work/docs-h" --run-for "$run_ms" --script "$work/game.txt" >/dev/null 2>&1
headless=$(tail -1 "$work/headless" | awk '{print $1 + $2}')

export WORK=$work BIN=$bin RUN_MS=$run_ms STARTS=$starts HZ=$hz
xvfb-run -a -s "-screen 0 1920x2160x24" env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER bash -c '
    set -euo pipefail
    # One start of the window; prints ms from exec to the first present.
    first_frame() {
        rm -f "$WORK/first"
        local t0 pid
        t0=$(date +%s%N)
        WB_FIRST_FRAME="$WORK/first" LD_PRELOAD="$WORK/present.so" \
            "$BIN" --screen "$1" --backend none --documents "$WORK/docs-f" >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 200); do [ -s "$WORK/first" ] && break; sleep 0.02; done
        kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
        [ -s "$WORK/first" ] && echo $(( ($(cat "$WORK/first") - t0) / 1000000 )) || echo 9999
    }
    median() { sort -n | awk "{a[NR] = \$1} END {print a[int((NR + 1) / 2)]}"; }
    first_frame 360x640 >/dev/null # warms the file cache
    ff_small=$(for _ in $(seq "$STARTS"); do first_frame 360x640; done | median)
    ff_large=$(for _ in $(seq "$STARTS"); do first_frame 1080x1920; done | median)

    "$BIN" --screen 1080x1920 --backend none --documents "$WORK/docs-w" --script "$WORK/game.txt" \
        >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v ms="$RUN_MS" "BEGIN { print ms / 1000 }")"
    ticks=$(awk "{print \$14 + \$15}" "/proc/$pid/stat")
    hwm=$(awk "/VmHWM/ {print \$2}" "/proc/$pid/status")
    gl=$(grep -ciE "libLLVM|libGLX_mesa|_dri\.so|libgallium" "/proc/$pid/maps" || true)
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
    # The child that names the GL driver where a GPU device exists (this build only): how long it takes.
    probe=$(dirname "$BIN")/../engine/gl-probe
    probe_ms=-1
    if [ -x "$probe" ]; then
        t0=$(date +%s%N)
        timeout 5 "$probe" >/dev/null 2>&1 || true
        probe_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    fi
    echo "$ticks $hwm $gl $ff_small $ff_large $probe_ms"
' >"$work/window"
read -r ticks hwm gl ff_small ff_large probe_ms <"$work/window"
window=$(awk -v t="$ticks" -v hz="$hz" 'BEGIN { print t / hz }')
awk -v w="$window" -v h="$headless" -v hwm="$hwm" -v gl="$gl" -v s="$ff_small" -v l="$ff_large" -v p="$probe_ms" -v ms="$run_ms" 'BEGIN {
    printf "window game CPU, 1080x1920, %d ms: %.2f s; headless: %.2f s; window/headless %.2fx\n", ms, w, h, w / h
    printf "window peak memory (VmHWM), 1080x1920: %.1f MB; GL library mappings in the game: %d\n", hwm / 1024, gl
    printf "first window frame: %d ms at 360x640, %d ms at 1080x1920\n", s, l
    if (p >= 0) printf "GL probe child (run only where a GPU device exists): %d ms\n", p
}'
