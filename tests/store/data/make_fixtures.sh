#!/usr/bin/env bash
# Rebuilds the committed media fixtures with Debian's ffmpeg. The outputs are
# committed, so tests never need ffmpeg; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
FF=(ffmpeg -hide_banner -loglevel error -y)

# 64 x 32 clip whose track matrix turns it a quarter turn: shown as 32 x 64.
"${FF[@]}" -f lavfi -i "testsrc=size=64x32:rate=10:duration=0.3" \
  -c:v mpeg4 -q:v 20 -pix_fmt yuv420p -an unrotated.tmp.mp4
"${FF[@]}" -i unrotated.tmp.mp4 -c copy -metadata:s:v:0 rotate=90 rotated.mp4
rm -f unrotated.tmp.mp4

# The same clip without rotation, to compare.
"${FF[@]}" -f lavfi -i "testsrc=size=64x32:rate=10:duration=0.3" \
  -c:v mpeg4 -q:v 20 -pix_fmt yuv420p -an plain.mp4

# Sound only: no video track.
"${FF[@]}" -f lavfi -i "sine=frequency=440:duration=0.2" -c:a aac -b:a 24k audio-only.m4a

# Three-frame animated WebP, 80 ms per frame.
"${FF[@]}" -f lavfi -i "testsrc=size=16x16:rate=12.5:duration=0.24" \
  -c:v libwebp_anim -lossless 1 -loop 0 -frames:v 3 animated.webp
