#!/usr/bin/env bash
# Launch benchmark: starts the game and a bare Qt window (menu bar and an
# 832 x 600 picture) alternately on a private X display, several runs each,
# times each until its main window is mapped, and prints both medians, their
# ratio and the median of the pairs' ratios. Every run of the game is a first
# start in a fresh preferences folder.
#
# Build first (Release, benchmarks on):
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBDX_BENCH=ON
#   cmake --build build/bench
# Run: bench/bench_launch.sh [build folder, default build/bench] [runs each, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
runs=${2:-15}
bin="$build/bin"
for program in Brindlex bench_bare_window bench_launch_watch; do
  if [ ! -x "$bin/$program" ]; then
    echo "missing $bin/$program: build the benchmarks first (see the top of this script)" >&2
    exit 1
  fi
done
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing: run scripts/install-deps" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private display: Xvfb picks a free number and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# One timed start; prints milliseconds. What the programs print goes to a log,
# shown when a start fails.
time_start() {
  local config="$work/config-$1"
  mkdir -p "$config"
  if ! XDG_CONFIG_HOME="$config" "$bin/bench_launch_watch" "$2" 2>>"$work/programs.log"; then
    echo "timing $2 failed:" >&2
    tail -n 20 "$work/programs.log" >&2
    exit 1
  fi
}

# One start of each before timing: the files are in the page cache from then on.
time_start warm-bare "$bin/bench_bare_window" >/dev/null
time_start warm-game "$bin/Brindlex" >/dev/null

: >"$work/bare"
: >"$work/game"
for i in $(seq 1 "$runs"); do
  time_start "bare-$i" "$bin/bench_bare_window" >>"$work/bare"
  time_start "game-$i" "$bin/Brindlex" >>"$work/game"
done

median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
bare=$(median "$work/bare")
game=$(median "$work/game")
echo "bare Qt window: median $bare ms until mapped ($runs runs: $(sort -n "$work/bare" | tr '\n' ' '))"
echo "Brindlex:       median $game ms until mapped ($runs runs: $(sort -n "$work/game" | tr '\n' ' '))"
awk -v g="$game" -v b="$bare" 'BEGIN { printf "ratio game / bare: %.2f\n", g / b }'
# The two starts of a pair ran one after the other, so a busy moment of the
# machine slows both: the median of the pairs' ratios is the steadier figure.
paste "$work/game" "$work/bare" | awk '{ printf "%.4f\n", $1 / $2 }' >"$work/pairs"
echo "median of the $runs pairs' ratios: $(median "$work/pairs" | awk '{ printf "%.2f", $1 }')"
