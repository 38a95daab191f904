#!/usr/bin/env bash
# Runs the commands of the README as a newcomer would: every line of its
# ```sh blocks, in order, in a fresh clone of this repository (its committed
# state), from a script: no terminal, no display. Each must end with status
# 0, a few are checked for what the README says they make, and at the end
# the clone's work tree must be clean (everything they wrote went to build/,
# which git ignores).
#   docs/readme-examples.sh [--quick]
# make web-serve, which serves until it is stopped, is asked for the page and
# stopped. --quick leaves out the commands that take many minutes: make test
# (it is what runs this check), the fuzz runs, the web page's build and its
# browser tests, the Release build and bench/compare; it says which. ctest
# runs it so. JOBS (default 8) bounds the build's jobs.
set -euo pipefail

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: docs/readme-examples.sh [--quick]" >&2; exit 2 ;;
esac

# make test in a clone runs this check again; there it has nothing to add.
if [ -n "${NX_README_EXAMPLES_RUNNING:-}" ]; then
  echo "readme-examples: already running in an outer check; skipped"
  exit 77
fi
export NX_README_EXAMPLES_RUNNING=1

source=$(cd "$(dirname "$0")/.." && pwd)
command -v git > /dev/null || { echo "readme-examples: needs git" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/nx-readme-XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet "$source" "$work/clone"
cd "$work/clone"
echo "readme-examples: commit $(git rev-parse --short HEAD) in $work/clone"

# As from a script: no display to open a window on, no terminal. Nor the
# make that runs this check (make test PRESET=ci): its variables would reach
# the README's own make commands through MAKEFLAGS.
unset DISPLAY WAYLAND_DISPLAY MAKEFLAGS MFLAGS MAKELEVEL PRESET
export JOBS=${JOBS:-8}

# The commands, one a line, from the ```sh blocks.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' README.md)
[ ${#commands[@]} -gt 0 ] || { echo "readme-examples: no commands in README.md" >&2; exit 1; }

long_running() {
  case "$1" in
    "make test"*|"make fuzz"*|"make web"*|"node web/"*|*build/release*|bench/compare*) return 0 ;;
  esac
  return 1
}

# What the README says a command makes, checked after it; prints what is
# missing.
check_result() {
  local command=$1 out=$2 err=$3
  case "$command" in
    "make run"*)
      [ -x build/default/bin/nxview ] || echo "no build/default/bin/nxview" ;;
    *"dcxmake build/try/fax.dcx"*)
      grep -q "2 pages" "$out" || echo "dcxmake did not say it wrote 2 pages" ;;
    *"--screenshot=build/try/fax%d.png"*)
      [ -s build/try/fax0.png ] && [ -s build/try/fax1.png ] || echo "no fax0.png and fax1.png" ;;
    *"scrcap --image=build/try/sky.png"*)
      grep -q "screen type 11" "$out" || echo "scrcap did not choose screen type 11" ;;
    *"--screenshot=build/try/box-shot.txt"*)
      grep -q "╔═╗ café" build/try/box-shot.txt || echo "the screenshot does not hold the UTF-8 text" ;;
    *"--screenshot=build/try/view%03d.png"*)
      [ -s build/try/view005.png ] && [ ! -e build/try/view006.png ] ||
        echo "not view000.png to view005.png" ;;
    *"hotkey --display=headless --keys=Down,Return"*)
      [ "$(od -An -tx1 build/try/HotKey.cnf | tr -d ' ')" = "901901" ] ||
        echo "HotKey.cnf does not hold SHIFT CTRL ALT"
      grep -q "Capture Screen Hotkey set to:  SHIFT CTRL ALT" "$out" || echo "no result line" ;;
    *"nxview build/try/no-such-file.scr"*)
      [ "$(cat "$err")" = "nxview: could not open build/try/no-such-file.scr" ] ||
        echo "standard error is not the one line naming the file" ;;
  esac
}

# Starts the server, asks it for the page and stops it: status 0 when the page
# came.
serve() {
  local command=$1 out=$2 err=$3
  setsid bash -c "$command" < /dev/null > "$out" 2> "$err" &
  local server=$! status=1
  for _ in $(seq 100); do
    if python3 -c 'import sys, urllib.request
urllib.request.urlopen("http://127.0.0.1:8000/", timeout=2).read()' 2> /dev/null; then
      status=0
      break
    fi
    sleep 0.2
  done
  kill -- "-$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  return $status
}

failures=0
for command in "${commands[@]}"; do
  if [ $quick -eq 1 ] && long_running "$command"; then
    echo "-- left out (--quick): $command"
    continue
  fi
  echo "-- $command"
  out=$work/out.txt
  err=$work/err.txt
  status=0
  if [[ "$command" == "make web-serve"* ]]; then
    serve "$command" "$out" "$err" || status=$?
  else
    # A generous bound, only so that a command that waits for ever fails.
    timeout 3600 bash -c "$command" < /dev/null > "$out" 2> "$err" || status=$?
  fi
  problem=$(check_result "$command" "$out" "$err")
  if [ $status -ne 0 ] || [ -n "$problem" ]; then
    echo "   FAILED: status $status${problem:+; $problem}"
    tail -n 20 "$out" "$err" | sed 's/^/   /'
    failures=$((failures + 1))
  fi
done

dirty=$(git status --porcelain)
if [ -n "$dirty" ]; then
  echo "readme-examples: the commands left the work tree changed:"
  echo "$dirty" | sed 's/^/   /'
  failures=$((failures + 1))
fi
if [ $failures -ne 0 ]; then
  echo "readme-examples: $failures failed"
  exit 1
fi
echo "readme-examples: every command ran as the README says"
