#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DPLINKORA_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
GEN=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$BUILD_DIR/Makefile" ]; then GEN=(-G Ninja); fi
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" "${LAUNCHER[@]}" "$@" >/dev/null
# The websocket and sanitizer builds take up to ~2.5 GB per compiler, so the job count follows
# the memory that is free as well as the cores.
mem_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
jobs=$(nproc)
by_mem=$(( mem_kb / 2600000 ))
if [ "$by_mem" -lt 1 ]; then by_mem=1; fi
if [ "$by_mem" -lt "$jobs" ]; then jobs=$by_mem; fi
# PLINKORA_JOBS caps it further where several builds share the machine.
if [ -n "${PLINKORA_JOBS:-}" ] && [ "$PLINKORA_JOBS" -lt "$jobs" ]; then jobs=$PLINKORA_JOBS; fi
cmake --build "$BUILD_DIR" -j"$jobs"
