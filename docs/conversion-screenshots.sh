#!/usr/bin/env bash
# Takes the README's pictures of converted captures: nxview, headless on each
# adapter, offered a demo capture that adapter cannot show, converts it
# (Return) and shows the result in the single-image viewer; its screenshot
# there is stretched with ImageMagick to the 4:3 shape a monitor gives the
# screen, nearest pixel, as the window host shows it.
#   docs/conversion-screenshots.sh [BUILD_DIR]     (default build/default)
# writes docs/conversion-*.png;
#   docs/conversion-screenshots.sh --check [BUILD_DIR]
# takes them into a scratch directory and compares them, pixel by pixel, with
# the pictures in docs/: status 1 when one differs (run the script and commit
# what it makes), 77 when ImageMagick is missing (ctest skips).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
build=$(cd "${1:-build/default}" && pwd)
bin=$(cd "$build/bin" && pwd)
docs=$(pwd)/docs

for tool in convert compare; do
  if ! command -v "$tool" > /dev/null; then
    echo "needs ImageMagick's $tool" >&2
    exit $((check ? 77 : 1))
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$docs
[ $check -eq 1 ] && out=$work/pictures && mkdir -p "$out"

# adapter, capture, the screen's size as a monitor shows it
shoot() {
  local adapter=$1 capture=$2 seen=$3
  "$bin/nxview" --display=headless --adapter="$adapter" --keys=Return \
    --screenshot="$work/shot%d.png" "$build/demo/$capture" -E"$bin/" -I"$work/"
  # Wait 0 is the conversion box, wait 1 the converted capture.
  convert "$work/shot1.png" -filter point -resize "$seen!" -strip \
    -define png:exclude-chunks=date,time "$out/conversion-$adapter.png"
  rm -f "$work"/shot*.png
}

# The Mandelbrot set in 256 colours on the adapters without that mode; on a
# VGA, which shows every other demo capture, the Hercules one.
shoot cga mandel.scr 640x480
shoot ega mandel.scr 640x480
shoot hercules mandel.scr 720x540
shoot vga herc.scr 640x480
if [ $check -eq 0 ]; then
  echo "wrote docs/conversion-cga.png, -ega, -hercules and -vga"
  exit 0
fi
status=0
for adapter in cga ega hercules vga; do
  name=conversion-$adapter.png
  n=$(compare -metric AE "$docs/$name" "$out/$name" null: 2>&1 || true)
  if [ "$n" != "0" ]; then
    echo "docs/$name differs from what docs/conversion-screenshots.sh makes now ($n pixels);"
    echo "run docs/conversion-screenshots.sh and commit the pictures"
    status=1
  fi
done
[ $status -eq 0 ] && echo "docs/conversion-*.png are what the script makes"
exit $status
