#!/usr/bin/env bash
# The delivery desk's speed: the meter's batch analysis against the tools a desk would otherwise
# run on the same files, side by side in one run. The meter judges every file against EBU R 128
# (--delivery ebu-r128) and writes its JSON Lines, the trace-free report with the true peaks and the
# correlation of every file; once without and once with its loudness pictures (--plot). ffmpeg's
# ebur128 filter with its true peak and loudgain's scan (it writes no tags) measure the loudness
# alone. The sound is programme-like: noise (its own on each channel) and tones at levels that
# change from one 10 s block to the next, some bursts over the lamps' level, 48 kHz stereo
# 16-bit WAV, written by ppm-test-sound-file. The machine's load average is printed before and
# after, since on a shared machine other work takes processors from the run on all of them.
#   (a) one long file on one core (taskset -c 0), each tool one process;
#   (b) a day's files on every processor the script may use: the meter with its default --jobs,
#       ffmpeg and loudgain one process a file through xargs -P, as a desk would run them.
# For each tool: the CPU seconds (user and system of the whole process tree), the wall seconds,
# how many times real time one core's CPU second analyses, and in (b) how far the wall time lies
# above the CPU time spread over every processor. The rounds take the tools in turn (every tool
# once, then every tool again), and each figure is the median of its rounds. Last, the meter's
# peak memory (maximum resident set, one job) on the long file and on an hour.
#   delivery-speed.sh [files (200)] [seconds a file (10)] [rounds (3)]
# Lengths are whole 10 s blocks (a length is rounded up). PPM_BENCH_LONG=SECONDS sets the long
# file (600), PPM_BENCH_HOUR=SECONDS the memory's longest file (3600). PPM_BENCH_METER=<ppm-meter>
# measures another build; the default is build/release, where ppm-test-sound-file is taken from
# too. Installs ffmpeg and loudgain when they are missing (scripts/install-deps.sh bench: apt-get,
# as root or through sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-200}
seconds=${2:-10}
rounds=${3:-3}
long=${PPM_BENCH_LONG:-600}
hour=${PPM_BENCH_HOUR:-3600}
meter=${PPM_BENCH_METER:-$here/build/release/app/ppm-meter}
writer=${PPM_BENCH_SOUND_FILE:-$here/build/release/tools/ppm-test-sound-file}
for program in "$meter" "$writer"; do
  [ -x "$program" ] || {
    echo "missing $program: cmake --preset release && cmake --build --preset release --target ppm-meter ppm-test-sound-file" >&2
    exit 1
  }
done
for number in "$files" "$seconds" "$rounds" "$long" "$hour"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [files] [seconds a file] [rounds] (whole numbers above 0)" >&2; exit 2; }
done

for tool in ffmpeg loudgain; do
  command -v "$tool" >/dev/null || { "$here/scripts/install-deps.sh" bench; break; }
done

cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A programme of whole 10 s blocks into the array programme: loud and quiet noise, tones, a
# pause; the levels move by up to 8 dB from block to block, starting at the given block, so that
# a 10 s file reads between about -18 and -27 LUFS (some within EBU R 128's -23 +-1), and every
# third block has a 10 ms burst at -0.5 dBFS (an over, a true peak above -1 dBTP).
programme() {
  local length=$1 block=$2 s offset burst
  programme=()
  for ((s = 0; s < length; s += 10, block++)); do
    offset=$((3 - block * 7 % 9))
    if ((block % 3 == 0)); then burst=sine:5000:-0.5:0.01; else burst=silence:0.01; fi
    programme+=(noise:$((-20 + offset)):2 sine:1000:$((-22 + offset)):1.5 noise:$((-30 + offset)):2
                sine:440:$((-20 + offset)):1.5 silence:0.5 noise:$((-40 + offset)):2 "$burst"
                sine:12000:$((-30 + offset)):0.49)
  done
}

sound_file() {  # file, seconds, first block
  programme "$2" "$3"
  "$writer" "$1" --independent-noise --fade 0.005 "${programme[@]}"
}

mkdir -p "$work/day" "$work/pictures"
for ((i = 0; i < files; i++)); do
  sound_file "$(printf '%s/day/delivery-%04d.wav' "$work" "$i")" "$seconds" "$i"
done
sound_file "$work/long.wav" "$long" 0
day_seconds=$(( files * ((seconds + 9) / 10 * 10) ))
long_seconds=$(( (long + 9) / 10 * 10 ))

# The tools, each as a case's command: (a) the long file on core 0, (b) the day's files.
tools=(meter meter-plot ffmpeg loudgain)
declare -A label=(
  [meter]="ppm-meter --delivery ebu-r128 --json"
  [meter-plot]="  the same with --plot (PNG)"
  [ffmpeg]="ffmpeg ebur128=peak=true"
  [loudgain]="loudgain -s s (scan only)"
)
# Each tool's own command, straight from taskset or xargs (no shell in between, whose start
# would count against the tool).
ffmpeg_scan=(ffmpeg -nostats -i {} -filter_complex ebur128=peak=true -f null -)
loudgain_scan=(loudgain -q -s s)
one() {
  case $1 in
    meter) taskset -c 0 "$meter" --analyse "$work/long.wav" --delivery ebu-r128 --json ;;
    meter-plot) taskset -c 0 "$meter" --analyse "$work/long.wav" --delivery ebu-r128 --json \
                  --plot "$work/long.png" ;;
    ffmpeg) taskset -c 0 "${ffmpeg_scan[@]/'{}'/$work/long.wav}" ;;
    loudgain) taskset -c 0 "${loudgain_scan[@]}" "$work/long.wav" ;;
  esac
}
all() {
  case $1 in
    meter) "$meter" --analyse "$work/day/" --delivery ebu-r128 --json ;;
    meter-plot) "$meter" --analyse "$work/day/" --delivery ebu-r128 --json --plot "$work/pictures/" ;;
    ffmpeg) printf '%s\0' "$work"/day/*.wav | xargs -0 -P "$cores" -I{} "${ffmpeg_scan[@]}" ;;
    loudgain) printf '%s\0' "$work"/day/*.wav | xargs -0 -P "$cores" -n 1 "${loudgain_scan[@]}" ;;
  esac
}

# Appends "wall cpu" of one run to a file; the meter's status 3 (a file failed its limits) is a
# finished run, any other failure stops the measurement with the tool's own words.
timed() {  # out file, case (one|all), tool
  local TIMEFORMAT='%3R %3U %3S' status=0 times
  times=$({ time "$2" "$3" </dev/null >/dev/null 2>"$work/stderr" || status=$?; } 2>&1)
  if [ "$status" -ne 0 ] && ! { [[ $3 == meter* ]] && [ "$status" -eq 3 ]; }; then
    echo "$3 ($2) failed with status $status:" >&2
    tail -5 "$work/stderr" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times" >>"$1"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

read -r load_before _ </proc/loadavg
for ((r = 0; r < rounds; r++)); do
  for run in one all; do
    for tool in "${tools[@]}"; do
      timed "$work/$run-$tool" "$run" "$tool"
    done
  done
done

read -r load_after _ </proc/loadavg
echo "delivery speed: 48 kHz stereo 16-bit WAV, medians of $rounds rounds, the tools in turn;" \
     "$cores processors, load average $load_before before and $load_after after"
table() {  # case, title, sound seconds, processors
  echo
  echo "$2"
  printf '  %-34s %9s %9s %14s %9s' tool "CPU s" "wall s" "x real time" "CPU of"
  [ "$4" -eq 1 ] || printf ' %13s' "wall/(CPU/$4)"
  printf '\n  %-34s %9s %9s %14s %9s\n' "" "" "" "per core" "meter"
  local meter_cpu tool wall cpu
  meter_cpu=$(cut -d' ' -f2 "$work/$1-meter" | median)
  for tool in "${tools[@]}"; do
    wall=$(cut -d' ' -f1 "$work/$1-$tool" | median)
    cpu=$(cut -d' ' -f2 "$work/$1-$tool" | median)
    awk -v t="${label[$tool]}" -v w="$wall" -v c="$cpu" -v m="$meter_cpu" -v s="$3" -v n="$4" \
      'BEGIN { printf "  %-34s %9.3f %9.3f %14.0f %8.2fx", t, c, w, (c > 0 ? s / c : 0), (m > 0 ? c / m : 0)
               if (n > 1) printf " %13.2f", (c > 0 ? w / (c / n) : 0)
               printf "\n" }'
  done
}
table one "(a) one file of $long_seconds s on one core (taskset -c 0)" "$long_seconds" 1
table all "(b) $files files of $((day_seconds / files)) s ($day_seconds s) on all $cores processors" \
  "$day_seconds" "$cores"

# The meter's peak memory with one job: the long file, an hour, each without and with --plot.
sound_file "$work/hour.wav" "$hour" 0
peak_mb() {  # file, extra options
  /usr/bin/time -v -o "$work/rss" "$meter" --analyse "$1" --delivery ebu-r128 --json --jobs 1 "${@:2}" \
    </dev/null >/dev/null 2>"$work/stderr" || [ $? -eq 3 ]
  awk -F': *' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/rss"
}
echo
echo "the meter's peak memory, one job (maximum resident set, /usr/bin/time -v)"
for job in "long.wav $long_seconds" "hour.wav $(( (hour + 9) / 10 * 10 ))"; do
  read -r file length <<<"$job"
  printf '  %6s s  %7s MB   with --plot %7s MB\n' "$length" "$(peak_mb "$work/$file")" \
    "$(peak_mb "$work/$file" --plot "$work/memory.png")"
done
