#!/usr/bin/env bash
# Makes the game's two sounds with sox (Debian's sox and libsox-fmt-mp3):
#   resources/sounds/click.mp3  a short, soft click
#   resources/sounds/merge.mp3  a short two-note chime, rising a fifth
# Only pure tones are synthesised (no noise) and dither is off, so each run writes the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=resources/sounds
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SOX=(sox -D -V1)
RATE=(-r 44100 -c 1 -b 16)

# click: a low body and a brighter tick, both dying away within 40 ms
"${SOX[@]}" -n "${RATE[@]}" "$work/body.wav" synth 0.04 sine 820 fade l 0.001 0.04 0.038 gain -6
"${SOX[@]}" -n "${RATE[@]}" "$work/tick.wav" synth 0.02 sine 2400 fade l 0.0005 0.02 0.019 gain -14
"${SOX[@]}" -m "$work/body.wav" "$work/tick.wav" "$work/click.wav" pad 0 0.01 lowpass 4000 gain -n -9
"${SOX[@]}" "$work/click.wav" -C 128 "$out/click.mp3"

# merge: C6 then G6, each a bell-like tone (fundamental with a soft octave) fading out
note() { # name, frequency, its octave, length, where the fundamental's fade ends, the octave's length
    "${SOX[@]}" -n "${RATE[@]}" "$work/$1a.wav" synth "$4" sine "$2" fade l 0.008 "$4" "$5"
    "${SOX[@]}" -n "${RATE[@]}" "$work/$1b.wav" synth "$4" sine "$3" fade l 0.006 "$4" "$6" gain -12
    "${SOX[@]}" -m "$work/$1a.wav" "$work/$1b.wav" "$work/$1.wav"
}
note low 1046.50 2093.00 0.22 0.21 0.13
note high 1567.98 3135.96 0.34 0.33 0.2
"${SOX[@]}" "$work/high.wav" "$work/high_late.wav" pad 0.09
"${SOX[@]}" -m "$work/low.wav" "$work/high_late.wav" "$work/merge.wav" lowpass 6000 gain -n -6
"${SOX[@]}" "$work/merge.wav" -C 128 "$out/merge.mp3"

soxi -D "$out/click.mp3" "$out/merge.mp3" | paste -d' ' - - | sed 's/^/seconds: /'
