#!/bin/bash
# Draws the wizard and library pictures of the demo payload (needs ImageMagick 6).
# The PNGs are committed; the build never runs this.
set -euo pipefail

out="${1:-$(dirname "$0")/../payload/demo}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=DejaVu-Sans
bold=DejaVu-Sans-Bold

# ImageMagick closes a stroked polyline; draw open ones as separate lines.
segments() {
  local prev="" pt d=""
  for pt in "$@"; do
    [ -n "$prev" ] && d+=" line $prev $pt"
    prev=$pt
  done
  echo "$d"
}

# A Pellix board seen from above, USB connector on the left, drawn at 440x200
# on a transparent background so each picture can scale and rotate it.
pins=""
for x in $(seq 92 28 400); do
  pins+=" fill #d8a93b rectangle $x,22 $((x + 16)),38 rectangle $x,162 $((x + 16)),178"
  pins+=" fill #3a2a08 circle $((x + 8)),30 $((x + 8)),34 circle $((x + 8)),170 $((x + 8)),174"
done
legs=""
for i in 0 1 2 3 4 5; do
  y=$((68 + i * 12))
  x=$((206 + i * 16))
  legs+=" rectangle 190,$y 200,$((y + 5)) rectangle 300,$y 310,$((y + 5))"
  legs+=" rectangle $x,50 $((x + 5)),60 rectangle $x,140 $((x + 5)),150"
done
convert -size 440x200 xc:none \
  -fill '#1d6b3f' -stroke '#0f3f24' -strokewidth 4 -draw 'roundrectangle 24,4 436,196 18,18' \
  -fill none -stroke '#6fbf8a' -strokewidth 2 -draw 'roundrectangle 34,14 426,186 12,12' \
  -stroke none -draw "$pins" \
  -fill '#9aa1ab' -draw "$legs" \
  -fill '#1b1b1f' -stroke '#55575e' -strokewidth 2 -draw 'rectangle 200,60 300,140' \
  -stroke none -fill '#55575e' -draw 'circle 214,74 214,79' \
  -fill '#c9ced6' -stroke '#7b828c' -strokewidth 3 -draw 'rectangle 2,62 70,138' \
  -stroke none -fill '#5b616b' -draw 'rectangle 14,82 56,118' \
  -fill '#d9dde3' -stroke '#8a9099' -strokewidth 2 -draw 'roundrectangle 334,86 378,114 10,10' \
  -stroke none -fill '#ffb14a' -draw 'circle 108,76 108,88' \
  -fill '#ff8a00' -draw 'rectangle 100,70 116,82' \
  -fill '#f2f2f2' -stroke '#8a9099' -strokewidth 2 -draw 'rectangle 378,120 412,150' \
  -fill '#2c2c30' -stroke none -draw 'circle 395,135 395,144' \
  -fill '#ffffff' -font "$bold" -pointsize 22 -draw 'text 92,132 "PELLIX"' \
  -fill '#e6e6e6' -font "$font" -pointsize 15 -draw 'text 222,106 "PX3"' \
  "$work/board.png"

# Left side of the welcome page: the board upright on a deep teal band.
convert "$work/board.png" -rotate 90 -resize 100x220 "$work/board_up.png"
convert -size 144x312 gradient:'#0e5a6e-#073341' \
  "$work/board_up.png" -geometry +22+22 -composite \
  -fill '#ffffff' -font "$bold" -pointsize 21 -gravity north -annotate +0+250 'Pellixkit' \
  -fill '#9fd9e3' -font "$font" -pointsize 13 -annotate +0+278 'version 1.27' \
  -define png:color-type=2 -strip PNG24:"$out/screenshot.png"

# Product picture: the board beside the product name, interlaced.
convert "$work/board.png" -resize 184x84 "$work/board_small.png"
convert -size 320x113 gradient:'#ffffff-#e3f1f4' \
  "$work/board_small.png" -geometry +10+15 -composite \
  -fill '#0e5a6e' -font "$bold" -pointsize 25 -annotate +202+50 'Pellix' \
  -fill '#3f5a61' -font "$font" -pointsize 12 -annotate +204+70 'USB development' \
  -annotate +204+86 'boards' \
  -interlace PNG -define png:color-type=2 -strip PNG24:"$out/pellix_main.png"

# Header icon of the later pages, on white like the header it sits in; palette.
convert "$work/board.png" -resize 88x40 "$work/board_icon.png"
convert -size 100x60 xc:white "$work/board_icon.png" -geometry +6+10 -composite \
  -colors 64 -strip PNG8:"$out/pellix_icon.png"

# Finished page: a rounded card with a tick, transparent outside the card.
convert -size 490x242 xc:none \
  -fill '#ffffff' -stroke '#b9c7cc' -strokewidth 2 -draw 'roundrectangle 2,2 487,239 20,20' \
  -stroke none -fill '#2e9d57' -draw 'circle 110,121 110,46' \
  -fill none -stroke '#ffffff' -strokewidth 16 -draw "stroke-linecap round $(segments 72,124 100,152 150,94)" \
  -stroke none -fill '#0e5a6e' -font "$bold" -pointsize 26 -annotate +212+78 'Pellixkit 1.27' \
  -fill '#2e9d57' -font "$bold" -pointsize 20 -annotate +212+110 'is installed' \
  -fill '#3f5a61' -font "$font" -pointsize 13 -annotate +212+150 'Start Arduino, then choose your' \
  -annotate +212+168 'Pellix board in Tools > Board.' \
  -define png:color-type=6 -strip PNG32:"$out/final.png"

# Library pictures, at most 244 wide, in several PNG colour types.
lib="$out/libraries"

# AccelStepper: motor face and a speed ramp (RGB).
convert -size 220x64 xc:white \
  -fill '#4a4f57' -stroke '#2b2e33' -strokewidth 2 -draw 'roundrectangle 8,6 60,58 6,6' \
  -fill '#c9ced6' -draw 'circle 34,32 34,16' -fill '#2b2e33' -stroke none -draw 'circle 34,32 34,27' \
  -fill none -stroke '#9aa1ab' -strokewidth 1 -draw 'line 74,46 212,46' \
  -stroke '#2e9d57' -strokewidth 3 -draw 'line 78,45 106,10 line 106,10 176,10 line 176,10 204,45' \
  -stroke none -fill '#3f5a61' -font "$font" -pointsize 10 \
  -annotate +74+60 'accel' -annotate +126+60 'cruise' -annotate +182+60 'stop' \
  -strip -define png:color-type=2 PNG24:"$lib/AccelStepper.png"

# Bounce: a chattering contact and the clean signal after it (grey).
convert -size 220x56 xc:white -fill none -stroke black -strokewidth 2 \
  -draw "$(segments 6,24 26,24 26,6 32,6 32,24 40,24 40,6 45,6 45,24 51,24 51,6 100,6)" \
  -draw "$(segments 120,24 150,24 150,6 214,6)" \
  -stroke none -fill black -font "$font" -pointsize 11 -annotate +10+48 'switch' -annotate +124+48 'Bounce' \
  -fill '#777777' -font "$bold" -pointsize 16 -annotate +104+22 '>' \
  -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 -strip PNG:"$lib/Bounce.png"

# Encoder: a knob and its two quadrature signals (palette).
convert -size 200x70 xc:white \
  -fill '#3a3d44' -stroke '#1f2126' -strokewidth 2 -draw 'circle 35,35 35,6' \
  -fill '#ffb14a' -stroke none -draw 'rectangle 33,9 37,22' \
  -fill none -stroke '#0e5a6e' -strokewidth 2 \
  -draw "$(segments 76,26 88,26 88,10 108,10 108,26 128,26 128,10 148,10 148,26 168,26 168,10 190,10)" \
  -stroke '#2e9d57' \
  -draw "$(segments 76,60 98,60 98,44 118,44 118,60 138,60 138,44 158,44 158,60 178,60 178,44 190,44)" \
  -stroke none -fill '#3f5a61' -font "$bold" -pointsize 10 -annotate +66+22 'A' -annotate +66+56 'B' \
  -colors 32 -strip PNG8:"$lib/Encoder.png"

# OneWire: three sensors hanging off one data line (grey with alpha).
sensors=""
for x in 60 130 200; do
  sensors+=" line $x,14 $x,24 roundrectangle $((x - 12)),24 $((x + 12)),44 5,5"
done
convert -size 240x48 xc:none -stroke black -strokewidth 2 -fill none \
  -draw 'line 24,14 232,14' -fill '#555555' -draw "$sensors" \
  -stroke none -fill black -draw 'circle 24,14 24,18' \
  -font "$font" -pointsize 10 -annotate +2+40 'pin' \
  -colorspace Gray -define png:color-type=4 -define png:bit-depth=16 -strip PNG:"$lib/OneWire.png"
