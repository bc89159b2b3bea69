#!/usr/bin/env bash
# Shoots, headless, the settings page, the privacy page, the help dialog and the classic game's board
# in each language at each screen size, and joins them into one sheet per language
# (<out>/montage-<lang>.png; the single shots stay in <out>/<lang>/). Needs ImageMagick's montage.
#   tools/montage.sh [OUT_DIR] [GAME_BINARY]     (defaults: build/montage, build/game/plinkora)
# A relative OUT_DIR or GAME_BINARY is taken from the checkout's root. Every run starts from the same
# clock and a fresh documents folder, so a sheet is reproducible.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-build/montage}
BIN=${2:-build/game/plinkora}
LANGS=${LANGS:-"en es fr pt"}
SIZES=${SIZES:-"320x480 640x960 960x1440 1280x1920 1080x1920 768x1024"}
command -v montage >/dev/null || { echo "montage (ImageMagick) is not installed" >&2; exit 1; }
[ -x "$BIN" ] || { echo "no game binary at $BIN" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The simulator grows the 320 x 480 content area to the screen's shape, so the content is A wide
# and B high (units). The menu's bar holds two buttons, help the second, at (4 * floor(A / 7),
# 35 * A / 320); the classic game's button is centred at (A / 2 - 20, 8 * B / 15).
content_size() {
    local w=${1%x*} h=${1#*x}
    awk -v w="$w" -v h="$h" 'BEGIN { if (w / h > 320 / 480) { a = 480 * w / h; b = 480 } else { a = 320; b = 320 * h / w }
        printf "%f %f", a, b }'
}
help_at() {
    content_size "$1" | awk '{ printf "%d %.1f", 4 * int($1 / 7), 35 * $1 / 320 }'
}
classic_at() {
    content_size "$1" | awk '{ printf "%.1f %.1f", $1 / 2 - 20, 8 * $2 / 15 }'
}

shoot() { # lang size name [--page P] < script
    local lang=$1 size=$2 name=$3
    shift 3
    local dir="$scratch/$lang-$size-$name"
    mkdir -p "$dir"
    cat >"$dir/script.txt"
    "$BIN" --headless --clock-start 1700000000 --run-for 4000 --script "$dir/script.txt" --screenshots "$dir" \
        --screen "$size" --language "$lang" "$@" >/dev/null 2>&1
    cp "$dir/shot.png" "$OUT/$lang/$size-$name.png"
}

for lang in $LANGS; do
    mkdir -p "$OUT/$lang"
    tiles=()
    for size in $SIZES; do
        echo "3000 shot shot" | shoot "$lang" "$size" settings --page settings
        echo "3000 shot shot" | shoot "$lang" "$size" privacy --page privacy
        printf '2500 tap %s\n3400 shot shot\n' "$(help_at "$size")" | shoot "$lang" "$size" help
        printf '2500 tap %s\n3600 shot shot\n' "$(classic_at "$size")" | shoot "$lang" "$size" board
        for name in settings privacy help board; do
            tiles+=(-label "$size $name" "$OUT/$lang/$size-$name.png")
        done
    done
    montage "${tiles[@]}" -tile 4x -geometry x640+8+8 -font resources/fonts/DejaVuSans.ttf -pointsize 18 -background '#d8d8d8' \
        -title "$lang" "$OUT/montage-$lang.png"
    echo "$OUT/montage-$lang.png"
done
