#!/usr/bin/env bash
# Takes the README's pictures of the window host: nxview showing the
# Mandelbrot demo capture and hotkey's menu, each in its window on an X server
# of its own (Xvfb), taken with ImageMagick's import.
#   docs/window-screenshots.sh [BUILD_DIR]           (default build/default)
# writes docs/window-nxview.png and docs/window-hotkey.png;
#   docs/window-screenshots.sh --check [BUILD_DIR]
# takes them into a scratch directory and compares them, pixel by pixel, with
# the pictures in docs/: status 1 when one differs (run the script and commit
# what it makes), 77 when the tools or the window are missing (ctest skips).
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

for tool in Xvfb xdotool import compare; do
  if ! command -v "$tool" > /dev/null; then
    echo "needs $tool" >&2
    exit $((check ? 77 : 1))
  fi
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=:$(head -1 "$work/display")

# The number of pixels that differ between two pictures.
differing() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Runs a program in a window until it waits for a key, takes the window once
# two pictures in a row agree (a loaded machine may still be drawing it) and
# types Esc.
shoot() {
  local out=$1
  shift
  "$@" --display=window --trace="$work/trace.txt" &
  local pid=$!
  for _ in $(seq 300); do
    grep -q "key wait" "$work/trace.txt" 2> /dev/null && break
    sleep 0.1
  done
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$pid" | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "$1 showed no window" >&2
    kill "$pid" 2> /dev/null || true
    exit $((check ? 77 : 1))
  fi
  sleep 0.5
  import -window "$id" "$work/before.png"
  for _ in $(seq 20); do
    sleep 0.3
    import -window "$id" "$out"
    [ "$(differing "$work/before.png" "$out")" = "0" ] && break
    cp "$out" "$work/before.png"
  done
  xdotool windowfocus --sync "$id" key Escape
  wait "$pid"
  rm -f "$work/trace.txt"
}

out=$docs
[ $check -eq 1 ] && out=$work/pictures && mkdir -p "$out"
shoot "$out/window-nxview.png" "$bin/nxview" "$build/demo/mandel.scr"
# hotkey in a scratch directory, where its HotKey.cnf would go.
(cd "$work" && shoot "$out/window-hotkey.png" "$bin/hotkey")
if [ $check -eq 0 ]; then
  echo "wrote docs/window-nxview.png and docs/window-hotkey.png"
  exit 0
fi
status=0
for name in window-nxview.png window-hotkey.png; do
  n=$(differing "$docs/$name" "$out/$name")
  if [ "$n" != "0" ]; then
    echo "docs/$name differs from what docs/window-screenshots.sh makes now ($n pixels);"
    echo "run docs/window-screenshots.sh and commit the pictures"
    status=1
  fi
done
[ $status -eq 0 ] && echo "docs/window-nxview.png and docs/window-hotkey.png are what the script makes"
exit $status
