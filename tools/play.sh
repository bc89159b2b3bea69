#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh
exec ./build/game/plinkora "$@"
