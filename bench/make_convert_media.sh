#!/usr/bin/env bash
# Makes the sources the conversion benchmark reads, all VP9 at 30 frames per
# second for 10 s:
#   alpha.webm       1280 × 720 moving test picture with a horizontal alpha ramp
#   opaque.webm      1280 × 720 moving test picture
#   lowerthird.webm  1920 × 1080 flat lower third that slides in and out over
#                    a transparent frame
#   particles.webm   1920 × 1080 full-frame effect: soft glowing specks with
#                    fading trails on a transparent frame
# Usage: make_convert_media.sh [folder] (default: ./convert-media)
set -euo pipefail
out=${1:-convert-media}
mkdir -p "$out"

common=(-hide_banner -loglevel error -y)
vp9=(-c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1 -b:v 2M -g 60)
# Browser-style quality for the 1080p overlays (about 1 to 10 MB for 10 s).
vp9hd=(-c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1 -crf 24 -b:v 0 -g 60)
font=/usr/share/fonts/truetype/dejavu

# Moving test picture with a horizontal alpha ramp, as an overlay would have.
[ -f "$out/alpha.webm" ] || ffmpeg "${common[@]}" -f lavfi \
  -i "testsrc2=s=1280x720:r=30:d=10,format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='255*X/W'" \
  "${vp9[@]}" -pix_fmt yuva420p -auto-alt-ref 0 "$out/alpha.webm"

[ -f "$out/opaque.webm" ] || ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=1280x720:r=30:d=10 \
  "${vp9[@]}" -pix_fmt yuv420p "$out/opaque.webm"

# A name bar (88 % opaque, with text) and an accent stripe slide in from the
# left during the first half second and out again after 9 s.
slide='if(lt(t,9),min(%d,%d+t*2400),%d-(t-9)*2400)'
# shellcheck disable=SC2059
barX=$(printf "$slide" 120 -1100 120)
# shellcheck disable=SC2059
stripeX=$(printf "$slide" 106 -1114 106)
[ -f "$out/lowerthird.webm" ] || ffmpeg "${common[@]}" \
  -f lavfi -i "color=c=black@0:s=1920x1080:r=30:d=10,format=yuva420p" \
  -f lavfi -i "color=c=0x1a3d7c:s=1100x150:r=30:d=10,format=yuva420p,colorchannelmixer=aa=0.88,drawtext=fontfile=$font/DejaVuSans-Bold.ttf:text='Alex Morgan':fontcolor=white:fontsize=64:x=40:y=16,drawtext=fontfile=$font/DejaVuSans.ttf:text='Head of Product, Northwind':fontcolor=0xd0d8ff:fontsize=36:x=42:y=96" \
  -f lavfi -i "color=c=0xffb400:s=14x150:r=30:d=10,format=yuva420p" \
  -filter_complex "[0][1]overlay=x='$barX':y=840:eval=frame:format=yuv420[bar];[bar][2]overlay=x='$stripeX':y=840:eval=frame:format=yuv420,format=yuva420p" \
  "${vp9hd[@]}" -pix_fmt yuva420p -auto-alt-ref 0 "$out/lowerthird.webm"

# Colour from a slowly turning gradient; alpha from a cellular automaton whose
# cells leave fading trails, enlarged and softened into glowing specks.
[ -f "$out/particles.webm" ] || ffmpeg "${common[@]}" \
  -f lavfi -i "gradients=s=1920x1080:r=30:d=10:speed=0.02:n=3:c0=0xff6a00:c1=0xffd84a:c2=0xb04aff" \
  -f lavfi -i "life=s=480x270:r=30:mold=10:ratio=0.06:seed=7:life_color=white:death_color=0x909090:mold_color=black,scale=1920:1080:flags=bicubic,format=gbrp,gblur=sigma=2.5,extractplanes=g" \
  -filter_complex "[0]format=yuva420p[colour];[colour][1]alphamerge" -t 10 \
  "${vp9hd[@]}" -pix_fmt yuva420p -auto-alt-ref 0 "$out/particles.webm"

for name in alpha opaque lowerthird particles; do
  echo "$out/$name.webm"
done
