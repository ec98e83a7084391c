#!/usr/bin/env bash
# The file analysis's speed: a 48 kHz stereo file of programme-like sound (tones and noise at
# changing levels, some of it over the lamps' level) analysed with the classic and with the IEC
# Type IIa ballistics, true peak and loudness measured as the analysis always does, on one core.
# Prints the CPU time of each (user and system, not the wall clock) and how many times real time
# that is; with several runs, the median. A 44.1 kHz copy of the same sound with the classic
# ballistics shows what the conversion to 48 kHz costs on top, and the trace of the 48 kHz file
# what its rows cost (with the loudness windows of every row).
#   analysis-speed.sh [seconds of sound (600)] [runs (3)]
# PPM_BENCH_METER=<ppm-meter> measures another build; the default is build/release, where
# ppm-test-sound-file is taken from too. PPM_BENCH_BEFORE=<ppm-meter> measures an earlier build
# too, each run in turn with the other, and prints its figures and the difference beside.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
runs=${2:-3}
meter=${PPM_BENCH_METER:-$here/build/release/app/ppm-meter}
before=${PPM_BENCH_BEFORE:-}
writer=${PPM_BENCH_SOUND_FILE:-$here/build/release/tools/ppm-test-sound-file}
for program in "$meter" "$writer" ${before:+"$before"}; do
  [ -x "$program" ] || {
    echo "missing $program: cmake --preset release && cmake --build --preset release --target ppm-meter ppm-test-sound-file" >&2
    exit 1
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ten seconds of programme, repeated: tone bursts at known levels, quiet and loud noise.
segments=()
for ((s = 0; s < seconds; s += 10)); do
  segments+=(sine:1000:-20:2 noise:-12:2 sine:5000:-1:0.5 silence:0.5 noise:-30:2 sine:12000:-3:1
             sine:440:-8:2)
done
"$writer" "$work/48k.wav" --fade 0.005 "${segments[@]}"
"$writer" "$work/44k.wav" --rate 44100 --fade 0.005 "${segments[@]}"

# CPU seconds (user + system) of one analysis on core 0: program, file, ballistics, output.
cpu_seconds() {
  local TIMEFORMAT='%3U %3S'
  local times
  times=$({ time taskset -c 0 "$1" --analyse "$2" --ballistics "$3" "--$4" >/dev/null; } 2>&1)
  awk '{ printf "%.3f\n", $1 + $2 }' <<<"$times"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "file analysis, ${seconds} s of sound, median of $runs runs on one core (CPU time)"
[ -z "$before" ] || echo "  beside the earlier build $before"
for job in "48k.wav classic json" "48k.wav iec-iia json" "44k.wav classic json" \
           "48k.wav classic trace"; do
  read -r file ballistics output <<<"$job"
  : >"$work/now" && : >"$work/before"
  for ((r = 0; r < runs; r++)); do
    cpu_seconds "$meter" "$work/$file" "$ballistics" "$output" >>"$work/now"
    [ -z "$before" ] || cpu_seconds "$before" "$work/$file" "$ballistics" "$output" >>"$work/before"
  done
  cpu=$(median <"$work/now")
  line=$(awk -v f="$file" -v b="$ballistics" -v o="$output" -v c="$cpu" -v s="$seconds" \
    'BEGIN { printf "  %-8s %-8s %-6s %8.3f s CPU  %7.0f x real time", f, b, o, c, (c > 0 ? s / c : 0) }')
  if [ -n "$before" ]; then
    earlier=$(median <"$work/before")
    line+=$(awk -v c="$cpu" -v e="$earlier" -v s="$seconds" \
      'BEGIN { printf "   before %7.3f s  %5.0f x  (%+.0f %%)", e, (e > 0 ? s / e : 0), (e > 0 ? 100 * (c - e) / e : 0) }')
  fi
  echo "$line"
done
