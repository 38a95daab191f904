#!/usr/bin/env bash
# Takes the README's pictures of the window host: nxview showing the
# Mandelbrot demo capture and hotkey's menu, each in its window on an X server
# of its own (Xvfb), taken with ImageMagick's import.
#   docs/window-screenshots.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/default}" && pwd)
bin=$(cd "$build/bin" && pwd)
docs=$(pwd)/docs

for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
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

# Runs a program in a window until it waits for a key, takes the window and
# types Esc.
shoot() {
  local out=$1
  shift
  "$@" --display=window --trace="$work/trace.txt" &
  local pid=$!
  for _ in $(seq 100); do
    grep -q "key wait" "$work/trace.txt" 2> /dev/null && break
    sleep 0.1
  done
  sleep 0.5
  local id
  id=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  import -window "$id" "$out"
  xdotool windowfocus --sync "$id" key Escape
  wait "$pid"
  rm -f "$work/trace.txt"
}

shoot "$docs/window-nxview.png" "$bin/nxview" "$build/demo/mandel.scr"
# hotkey in a scratch directory, where its HotKey.cnf would go.
(cd "$work" && shoot "$docs/window-hotkey.png" "$bin/hotkey")
echo "wrote docs/window-nxview.png and docs/window-hotkey.png"
