#!/bin/bash
# Makes the short clips of the game that the development feed server promotes: the game is
# run in a real window under Xvfb, one screenshot per run at a growing frame count, and the
# frames are encoded with ffmpeg as small VP9 WebM files.
#
#   tools/clipgen/make_clips.sh GLIMMET_PROGRAM OUT_DIR
#
# Needs xvfb-run and ffmpeg (Debian packages). The clips are committed; the tests do not
# run this.
set -euo pipefail
program=${1:?usage: make_clips.sh GLIMMET_PROGRAM OUT_DIR}
out=${2:?usage: make_clips.sh GLIMMET_PROGRAM OUT_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# clip name, stage, first frame, frames between shots, number of shots
clips=("stage1 1 90 6 12" "stage2 2 90 6 12" "stage3 3 90 6 12")
make_clip() {
    read -r name stage first step count <<<"$1"
    mkdir -p "$work/$name"
    for ((i = 0; i < count; i++)); do
        frames=$((first + i * step))
        xvfb-run -a -s "-screen 0 540x960x24" "$program" --play-stage "$stage" --autoplay \
            --data-dir "$work/data-$name" --frames "$frames" --log-level none \
            --screenshot "$work/$name/$(printf '%03d' "$i").png" >/dev/null 2>&1 || true
        rm -rf "$work/data-$name"
    done
    ffmpeg -loglevel error -y -framerate 8 -i "$work/$name/%03d.png" \
        -vf "scale=240:-2:flags=lanczos,crop=240:135:0:(ih-135)/2" \
        -c:v libvpx-vp9 -b:v 120k -pix_fmt yuv420p -an "$out/$name.webm"
    echo "$out/$name.webm: $(stat -c %s "$out/$name.webm") bytes"
}
# The clips are made side by side, each under an X server of its own.
for clip in "${clips[@]}"; do make_clip "$clip" & done
wait
