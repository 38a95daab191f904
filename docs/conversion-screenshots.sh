#!/usr/bin/env bash
# Takes the README's pictures of converted captures: nxview, headless on each
# adapter, offered a demo capture that adapter cannot show, converts it
# (Return) and shows the result in the single-image viewer; its screenshot
# there is stretched with ImageMagick to the 4:3 shape a monitor gives the
# screen, nearest pixel, as the window host shows it.
#   docs/conversion-screenshots.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/default}" && pwd)
bin=$(cd "$build/bin" && pwd)
docs=$(pwd)/docs

command -v convert > /dev/null || { echo "needs ImageMagick's convert" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# adapter, capture, the screen's size as a monitor shows it
shoot() {
  local adapter=$1 capture=$2 seen=$3
  "$bin/nxview" --display=headless --adapter="$adapter" --keys=Return \
    --screenshot="$work/shot%d.png" "$build/demo/$capture" -E"$bin/" -I"$work/"
  # Wait 0 is the conversion box, wait 1 the converted capture.
  convert "$work/shot1.png" -filter point -resize "$seen!" -strip \
    -define png:exclude-chunks=date,time "$docs/conversion-$adapter.png"
  rm -f "$work"/shot*.png
}

# The Mandelbrot set in 256 colours on the adapters without that mode; on a
# VGA, which shows every other demo capture, the Hercules one.
shoot cga mandel.scr 640x480
shoot ega mandel.scr 640x480
shoot hercules mandel.scr 720x540
shoot vga herc.scr 640x480
echo "wrote docs/conversion-cga.png, -ega, -hercules and -vga"
