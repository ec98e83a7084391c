#!/usr/bin/env bash
# What the running meter costs: the release build metering for 30 s under Xvfb with a private
# sound server, once with a moving programme signal and once with silence. Prints the CPU time of
# the meter's process and of the X server (user + sys, as a percentage of one core) and the
# meter's peak resident memory.
#
#   bench/whole-program.sh [seconds]     (builds build/release first)
set -euo pipefail
session_top=$(cd "$(dirname "$0")/.." && pwd)
cd "$session_top"
seconds=${1:-30}

./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target ppm-meter ppm-test-signal >/dev/null
meter="$session_top/build/release/app/ppm-meter"
session_signal="$session_top/build/release/tools/ppm-test-signal"

. ./scripts/headless-session.sh
work=$(mktemp -d /tmp/ppm-bench.XXXXXX)
trap 'session_stop; rm -rf "$work"' EXIT
session_start "$work"
session_settings 600 0 0 -12
ticks=$(getconf CLK_TCK)

# user + sys clock ticks of a process
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {
  local label=$1
  shift
  session_play "$@"
  "$meter" &
  local pid=$!
  until xdotool search --name '^ PPM$' >/dev/null 2>&1; do sleep 0.2; done
  sleep 2  # start-up and the first paints are not part of the steady state
  local meter0 x0 meter1 x1
  meter0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$session_xvfb_pid")
  sleep "$seconds"
  meter1=$(cpu_ticks "$pid")
  x1=$(cpu_ticks "$session_xvfb_pid")
  local hwm
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v l="$label" -v m=$((meter1 - meter0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" -v h="$hwm" \
    'BEGIN { printf "%-10s meter %5.2f %% of one core   X server %5.2f %%   peak RSS %.1f MB\n",
             l, 100 * m / t / s, 100 * x / t / s, h / 1024 }'
}

echo "Whole program at MeterSize 600, ${seconds} s each:"
measure programme programme $((seconds + 30))
measure silence silence $((seconds + 30))
