#!/usr/bin/env bash
# Makes the small WebM and Matroska samples the media tests read.
# The results are committed, so the tests need no ffmpeg; run this again
# only to change a sample.
set -euo pipefail
cd "$(dirname "$0")"

common=(-hide_banner -loglevel error -y)
out=(-map_metadata -1 -fflags +bitexact)
vp9=(-c:v libvpx-vp9 -threads 1 -deadline good -cpu-used 4 -b:v 100k -flags:v +bitexact)

# Opaque VP9 in SimpleBlocks: 6 frames at 10 fps, key frames at 0 and 3.
ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=64x64:r=10:d=0.6 \
  "${vp9[@]}" -g 3 -pix_fmt yuv420p "${out[@]}" opaque.webm

# VP9 with alpha (BlockGroups with BlockAdditions): one flat colour #3366CC,
# opaque in the left half and alpha 64 in the right half; 4 frames.
ffmpeg "${common[@]}" -f lavfi \
  -i "color=c=0x3366CC:s=64x64:r=10:d=0.4,format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='if(lt(X,32),255,64)'" \
  "${vp9[@]}" -crf 4 -b:v 0 -pix_fmt yuva420p -auto-alt-ref 0 "${out[@]}" alpha.webm

# The older codec, refused by the converter.
ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=64x64:r=10:d=0.3 \
  -c:v libvpx -threads 1 -b:v 100k -flags:v +bitexact "${out[@]}" vp8.webm

# No video track at all.
ffmpeg "${common[@]}" -f lavfi -i sine=f=440:d=0.1 -c:a libopus -flags:a +bitexact "${out[@]}" audio.webm

# First frame at 2 s.
ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=64x64:r=10:d=0.3 \
  "${vp9[@]}" -pix_fmt yuv420p -output_ts_offset 2 "${out[@]}" start2s.webm

# Matroska rather than WebM.
ffmpeg "${common[@]}" -f lavfi -i testsrc2=s=64x64:r=10:d=0.3 \
  "${vp9[@]}" -pix_fmt yuv420p "${out[@]}" clip.mkv

# The same flat colour as alpha.webm in 4:4:4 (profile 1) and in 10 bits
# (profile 2), 2 frames each.
for variant in "yuv444p:profile1" "yuv420p10le:profile2"; do
  ffmpeg "${common[@]}" -f lavfi -i color=c=0x3366CC:s=64x64:r=10:d=0.2 \
    "${vp9[@]}" -pix_fmt "${variant%%:*}" "${out[@]}" "${variant##*:}.webm"
done

# Odd sides, which 4:2:0 cannot hold exactly: 63 × 35, 3 frames.
ffmpeg "${common[@]}" -f lavfi -i "testsrc2=s=64x36:r=10:d=0.3,format=yuv444p,crop=63:35:0:0" \
  "${vp9[@]}" -pix_fmt yuv420p "${out[@]}" odd.webm

# A stream that switches resolution, as browser and call recordings do: the
# track declares 64 × 36; three frames of #3366CC at that size, then three
# frames of #CC6633 at 128 × 72, each with alpha 255 left of x = 32 and 64
# right of it. The two parts are joined without re-encoding.
parts=$(mktemp -d)
trap 'rm -rf "$parts"' EXIT
for part in "3366CC:64x36:small" "CC6633:128x72:large"; do
  IFS=: read -r colour size name <<<"$part"
  ffmpeg "${common[@]}" -f lavfi \
    -i "color=c=0x$colour:s=$size:r=10:d=0.3,format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='if(lt(X,32),255,64)'" \
    "${vp9[@]}" -crf 4 -b:v 0 -pix_fmt yuva420p -auto-alt-ref 0 "${out[@]}" "$parts/$name.webm"
done
printf "file '%s'\n" "$parts/small.webm" "$parts/large.webm" > "$parts/list.txt"
ffmpeg "${common[@]}" -f concat -safe 0 -i "$parts/list.txt" -c copy "${out[@]}" resized.webm

# 10-bit 4:2:0 (profile 2), lossless, one frame: luma 64 + 13x + y, chroma
# rising slowly (480 + x/2 and 560 + y/2 on the chroma planes), so the
# samples take every remainder that 8 bits cut off. The reference picture is
# Debian's ffmpeg's own decoding to BGRA at full precision.
ffmpeg "${common[@]}" -f lavfi \
  -i "color=c=black:s=64x64:r=10:d=0.1,format=yuv420p10le,geq=lum='64+13*X+Y':cb='480+floor(X/2)':cr='560+floor(Y/2)'" \
  -c:v libvpx-vp9 -threads 1 -lossless 1 -flags:v +bitexact -pix_fmt yuv420p10le "${out[@]}" gradient10.webm
ffmpeg "${common[@]}" -i gradient10.webm -sws_flags accurate_rnd+full_chroma_int+bitexact -f rawvideo -pix_fmt bgra \
  gradient10-ffmpeg.bgra

# An overlay with transparency at the pixel scale of a 1080p one, 640 × 180,
# 6 frames at 30 fps. Left: glowing specks with fading trails over a clear
# frame (a cellular automaton, three seconds in, enlarged four times and
# softened, gives the alpha; a slowly turning gradient the colour). Right: part of a name bar
# with text, 88 % opaque, over a clear frame. One filter thread: with more,
# the joined picture changed from run to run.
font=/usr/share/fonts/truetype/dejavu
ffmpeg "${common[@]}" -filter_complex_threads 1 -filter_threads 1 \
  -f lavfi -i "gradients=s=1920x1080:r=30:d=0.2:speed=0.02:n=3:c0=0xff6a00:c1=0xffd84a:c2=0xb04aff:seed=3,crop=320:180:800:450" \
  -f lavfi -i "life=s=80x45:r=30:mold=10:ratio=0.06:seed=7:life_color=white:death_color=0x909090:mold_color=black,trim=start_frame=90,setpts=PTS-STARTPTS,scale=320:180:flags=bicubic,format=gbrp,gblur=sigma=2.5,extractplanes=g" \
  -f lavfi -i "color=c=black@0:s=320x180:r=30:d=0.2,format=yuva420p" \
  -f lavfi -i "color=c=0x1a3d7c:s=300x150:r=30:d=0.2,format=yuva420p,colorchannelmixer=aa=0.88,drawtext=fontfile=$font/DejaVuSans-Bold.ttf:text='Alex':fontcolor=white:fontsize=64:x=40:y=16,drawtext=fontfile=$font/DejaVuSans.ttf:text='Head of':fontcolor=0xd0d8ff:fontsize=36:x=42:y=96" \
  -filter_complex "[0]format=yuva420p[colour];[colour][1]alphamerge[specks];[2][3]overlay=x=20:y=15:format=yuv420,format=yuva420p[bar];[specks][bar]hstack" \
  -frames:v 6 -c:v libvpx-vp9 -threads 1 -deadline good -cpu-used 4 -crf 20 -b:v 0 -flags:v +bitexact -pix_fmt yuva420p \
  -auto-alt-ref 0 "${out[@]}" overlay.webm
