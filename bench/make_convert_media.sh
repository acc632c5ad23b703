#!/usr/bin/env bash
# Makes the two sources the conversion benchmark reads: 10 s of 1280 × 720
# VP9 at 30 frames per second, one with an alpha channel and one opaque.
# Usage: make_convert_media.sh [folder] (default: ./convert-media)
set -euo pipefail
out=${1:-convert-media}
mkdir -p "$out"

common=(-hide_banner -loglevel error -y)
vp9=(-c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1 -b:v 2M -g 60)

# Moving test picture with a horizontal alpha ramp, as an overlay would have.
[ -f "$out/alpha.webm" ] || ffmpeg "${common[@]}" -f lavfi \
  -i "testsrc2=s=1280x720:r=30:d=10,format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='255*X/W'" \
  "${vp9[@]}" -pix_fmt yuva420p -auto-alt-ref 0 "$out/alpha.webm"

[ -f "$out/opaque.webm" ] || ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=1280x720:r=30:d=10 \
  "${vp9[@]}" -pix_fmt yuv420p "$out/opaque.webm"

echo "$out/alpha.webm"
echo "$out/opaque.webm"
