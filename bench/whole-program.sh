#!/usr/bin/env bash
# What the running meter costs: the release build metering for 30 s under Xvfb with a private
# sound server, once with a moving programme signal and once with silence. Prints the CPU time of
# the meter's process and of the X server (user + sys, as a percentage of one core) and the
# meter's peak resident memory; then the meter's CPU while it waits for a sound server that is
# gone, and the time from a close request (SIGTERM) to the process's end with and without one.
#
#   bench/whole-program.sh [seconds] [runs]     (builds build/release first)
#
# On a shared or virtual machine single runs scatter by half a percentage point; with several runs
# the median of each figure is printed last.
set -euo pipefail
session_top=$(cd "$(dirname "$0")/.." && pwd)
cd "$session_top"
seconds=${1:-30}
runs=${2:-1}

./scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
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
  until xdotool search --name '^ PPM$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the meter ended at start" >&2; exit 1; }
    sleep 0.2
  done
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
             l, 100 * m / t / s, 100 * x / t / s, h / 1024 }' | tee -a "$work/results"
}

# The median of each column over the runs of one label.
median() {
  local label=$1
  awk -v l="$label" 'BEGIN { n = 0 } $1 == l { meter[n] = $3; x[n] = $10; rss[n] = $14; n++ }
    function med(a,   i, j, t) {
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    END { printf "median %-10s meter %5.2f %% of one core   X server %5.2f %%   peak RSS %.1f MB   (%d runs)\n",
          l, med(meter), med(x), med(rss), n }' "$work/results"
}

# The meter waiting for a lost server: its CPU over the given seconds, and the close time.
waiting() {
  session_play silence $((seconds + 30))
  "$meter" &
  local pid=$!
  until xdotool search --name '^ PPM$' >/dev/null 2>&1; do sleep 0.2; done
  sleep 2
  local begun ended
  begun=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  ended=$(date +%s%N)
  echo "close with a server:    $(( (ended - begun) / 1000000 )) ms from SIGTERM to the end" | tee -a "$work/results"

  "$meter" &
  pid=$!
  until xdotool search --name '^ PPM$' >/dev/null 2>&1; do sleep 0.2; done
  sleep 2
  "$session_top/scripts/private-pulse.sh" stop "$session_dir/pulse" >/dev/null
  sleep 4  # the needles fall to rest; from then on nothing on the screen changes
  local meter0 meter1
  meter0=$(cpu_ticks "$pid")
  sleep "$seconds"
  meter1=$(cpu_ticks "$pid")
  awk -v m=$((meter1 - meter0)) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "waiting   meter %5.2f %% of one core while no sound server answers\n", 100 * m / t / s }' |
    tee -a "$work/results"
  begun=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  ended=$(date +%s%N)
  echo "close without a server: $(( (ended - begun) / 1000000 )) ms from SIGTERM to the end" | tee -a "$work/results"
}

echo "Whole program at MeterSize 600, ${seconds} s each:"
for _ in $(seq "$runs"); do
  measure programme programme $((seconds + 30))
  measure silence silence $((seconds + 30))
done
if [ "$runs" -gt 1 ]; then
  median programme
  median silence
fi
waiting
