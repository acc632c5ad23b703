#!/usr/bin/env bash
# Makes the small video fixtures of the pipeline tests with Debian's ffmpeg.
# Every frame N (0…9, ten frames a second) has red = N × 25 in its left half;
# the right half of the alpha clip is fully transparent.
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=64x64:r=10:d=1,format=rgba" \
  -vf "geq=r='N*25':g='0':b='0':a='if(lt(X,32),255,0)'" \
  -c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le -vendor apl0 alpha-10frames.mov
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=64x64:r=10:d=1" \
  -vf "geq=r='N*25':g='0':b='0'" -c:v mpeg4 -q:v 2 -pix_fmt yuv420p opaque-10frames.mp4
# The alpha clip as VP9 with alpha in WebM, lossless, a key frame every
# fourth frame.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=64x64:r=10:d=1,format=rgba" \
  -vf "geq=r='N*25':g='0':b='0':a='if(lt(X,32),255,0)'" \
  -c:v libvpx-vp9 -threads 1 -lossless 1 -g 4 -auto-alt-ref 0 -pix_fmt yuva420p -flags:v +bitexact \
  -map_metadata -1 -fflags +bitexact alpha-10frames.webm
