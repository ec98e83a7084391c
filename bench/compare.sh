#!/usr/bin/env bash
# The whole meter beside what it is measured against, in one round-robin run under one Xvfb with a
# private PulseAudio daemon: the input-only recorder (parec with the meter's own 25 ms fragments,
# writing to /dev/null: the cost of recording alone), the meter plain at 600 pixels, the meter with
# everything on (Type IIa ballistics, true-peak lamps, the peak readout, the loudness strip, the
# correlation meter and the goniometer), and jkmeter (a light JACK meter: two bars redrawn 25 times
# a second, on a private jackd with its dummy driver, fed the same programme by ecasound); then the
# recorder and the plain meter in silence. Each in turn, never two at once, for the given seconds,
# the rounds repeated; the CPU is the scheduler's run time of every thread of the program, of the X
# server and of the sound server (the PulseAudio daemon or jackd), in % of one core, and the
# figures are the medians over the rounds, each ratio the median of the ratios of the runs side by
# side. Each round also measures each sound server with its player alone (nothing recording or
# metering); that share is taken off the sound server's figure of every program on it in the same
# round, so the sound-server column is what serving the program costs. Then, once each, the plain
# meter, the meter with everything on and jkmeter through an X protocol tracer (xtrace): their
# redraws a second (bursts of requests apart by more than 5 ms), X requests a second, and image
# uploads (PutImage and ShmPutImage) per redraw. The tracer slows a program down, so those runs
# are not part of the CPU figures.
#
#   bench/compare.sh [seconds] [rounds]     (10 s and 3 rounds by default; installs what it needs
#                                            with scripts/install-deps.sh bench, builds
#                                            build/release first)
#   PPM_BENCH_METER=<ppm-meter> bench/compare.sh ...   measures that build of the meter instead
#   PPM_BENCH_BEFORE=<ppm-meter> bench/compare.sh ...  measures that build too, plain and with
#                                                      everything on, in the same turns and
#                                                      through the tracer ("before": an earlier
#                                                      one, to compare)
set -euo pipefail
session_top=$(cd "$(dirname "$0")/.." && pwd)
cd "$session_top"
seconds=${1:-10}
rounds=${2:-3}

./scripts/install-deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
meter=${PPM_BENCH_METER:-$session_top/build/release/app/ppm-meter}
before=${PPM_BENCH_BEFORE:-}
# The meter's runs in each round: plain and everything on, and so for the earlier build.
meter_runs=(plain allon)
[ -z "$before" ] || meter_runs+=(beforeplain beforeallon)
session_signal="$session_top/build/release/tools/ppm-test-signal"

. ./scripts/headless-session.sh
# shellcheck source=bench/measuring.sh
. ./bench/measuring.sh
work=$(mktemp -d /tmp/ppm-compare.XXXXXX)
jack_name="ppm-compare-$$"
jackd_pid=""
feeder_pid=""
trap 'jack_stop; session_stop; rm -rf "$work"' EXIT
session_start "$work"
pulse_pid=$(cat "$session_dir/pulse/pid")
# The JACK clients talk to the private jackd only, and never start one of their own.
export JACK_DEFAULT_SERVER="$jack_name" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

# The settings file a run of the meter starts from: the classic defaults at 600 pixels, or with
# everything on.
settings_for() {
  session_settings 600 0 0 -12
  if [ "${1#before}" = allon ]; then
    printf 'Ballistics=iec-iia\nOverLamps=true\nPeakReadout=1\nLoudness=1\nCorrelation=1\nGoniometer=1\n' \
      >>"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
  fi
}

wait_for_window() {  # <name pattern> <pid> <log>
  local tries=0
  until xdotool search --name "$1" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if ! kill -0 "$2" 2>/dev/null || [ $tries -ge 100 ]; then
      echo "the window '$1' did not appear; the program's log:" >&2
      cat "$3" >&2
      exit 1
    fi
    sleep 0.2
  done
}

# A private jackd with the dummy driver (no sound card: it runs its cycle on a timer, 1024 frames
# at 48 kHz, 21.3 ms, jackd's defaults), jkmeter on it, and ecasound playing the programme into
# jkmeter's two inputs. The pulse player is stopped, so that PulseAudio idles meanwhile.
jack_start() {  # <signal> <seconds>
  session_stop_player
  jackd -n "$jack_name" -d dummy -r 48000 -p 1024 >>"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  local tries=0
  until jack_lsp >/dev/null 2>&1; do
    tries=$((tries + 1))
    if ! kill -0 "$jackd_pid" 2>/dev/null || [ $tries -ge 100 ]; then
      echo "jackd did not start; its log:" >&2
      cat "$work/jackd.log" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# ecasound playing into jackd: into jkmeter's inputs once they exist ("jack,jkmeter"), or into
# nothing ("jack": its ports connected nowhere).
jack_feed() {  # jack|jack,jkmeter <signal> <seconds>
  local output=$1 tries=0
  shift
  until [ "$output" = jack ] || jack_lsp 2>/dev/null | grep -q '^jkmeter:'; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "jkmeter did not register its inputs with jackd" >&2; exit 1; }
    sleep 0.1
  done
  ( "$session_signal" "$@" | ecasound -q -f:s16_le,2,48000 -i:stdin -o:"$output" ) \
    >>"$work/ecasound.log" 2>&1 &
  feeder_pid=$!
}

jack_stop() {
  if [ -n "$feeder_pid" ]; then
    pkill -P "$feeder_pid" 2>/dev/null || true
    kill "$feeder_pid" 2>/dev/null || true
    wait "$feeder_pid" 2>/dev/null || true
    feeder_pid=""
  fi
  if [ -n "$jackd_pid" ]; then
    kill "$jackd_pid" 2>/dev/null || true
    wait "$jackd_pid" 2>/dev/null || true
    jackd_pid=""
  fi
}

# Starts one program as <what> (recorder, plain, allon, beforeplain, beforeallon, jkmeter, or
# pulseplayer and jackplayer: the player alone, with pid 0) on <signal...>, waits until it runs,
# and sets pid (the program) and server_pid (its sound server). With a command in front (the
# tracer), runs the program under it.
launch() {  # <what> <front command...> -- <signal...>
  local what=$1
  shift
  local front=()
  while [ "$1" != -- ]; do front+=("$1"); shift; done
  shift
  case "$what" in
    pulseplayer)
      session_play "$@"
      pid=0
      server_pid=$pulse_pid
      ;;
    jackplayer)
      jack_start
      jack_feed jack "$@"
      pid=0
      server_pid=$jackd_pid
      ;;
    recorder)
      session_play "$@"
      record_as_the_meter
      pid=$!
      server_pid=$pulse_pid
      ;;
    plain | allon | beforeplain | beforeallon)
      session_play "$@"
      settings_for "$what"
      local program=$meter
      [ "${what#before}" = "$what" ] || program=$before
      "${front[@]}" "$program" >>"$work/meter.log" 2>&1 &
      pid=$!
      wait_for_window '^ PPM$' "$pid" "$work/meter.log"
      server_pid=$pulse_pid
      ;;
    jkmeter)
      jack_start
      "${front[@]}" jkmeter -s "$jack_name" >>"$work/jkmeter.log" 2>&1 &
      pid=$!
      jack_feed jack,jkmeter "$@"
      wait_for_window '^jkmeter' "$pid" "$work/jkmeter.log"
      server_pid=$jackd_pid
      ;;
  esac
}

# Ends the program as a close request does, and waits for its end (it may be the tracer's child,
# not this shell's, so that wait alone would not).
finish() {
  [ "$pid" != 0 ] || { [ "$what" != jackplayer ] || jack_stop; return 0; }
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do tries=$((tries + 1)); sleep 0.05; done
  [ "$what" != jkmeter ] || jack_stop
}

# Nanoseconds the program has run; none for the player alone.
program_ns() { if [ "$pid" = 0 ]; then echo 0; else process_ns "$pid"; fi; }

# measure <round> <label> <what> <signal...>: one run; appends to $work/results
#   run <label> <what> <round> <own %> <X %> <server %>
measure() {
  local round=$1 label=$2 what=$3
  shift 3
  launch "$what" -- "$@"
  sleep 2  # start-up and the first paints are not part of the steady state
  local p0 x0 s0 p1 x1 s1
  p0=$(program_ns); x0=$(process_ns "$xvfb_pid"); s0=$(process_ns "$server_pid")
  sleep "$seconds"
  p1=$(program_ns); x1=$(process_ns "$xvfb_pid"); s1=$(process_ns "$server_pid")
  finish
  awk -v l="$label" -v w="$what" -v r="$round" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v t="$seconds" \
    'BEGIN { printf "run %s %s %s %.3f %.3f %.3f\n", l, w, r, p / t / 1e7, x / t / 1e7, s / t / 1e7 }' |
    tee -a "$work/results" |
    awk '{ printf "  %-9s %-11s own %5.2f %%   X %5.2f %%   sound server %5.2f %%\n", $2, $3, $5, $6, $7 }'
}

# A display number nobody listens on, for the tracer's own display.
free_display() {
  local n
  for n in $(seq 150 299); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo "$n"; return; fi
  done
  echo "no free display number for the tracer" >&2
  exit 1
}

# trace <what>: one run through xtrace; every request the program sends, stamped with the wall
# clock as it passes; appends to $work/results
#   trace <what> <redraws/s> <requests/s> <uploads per redraw>
trace() {
  local what=$1 fake
  fake=$(free_display)
  rm -f "$work/xtrace.fifo" "$work/trace.$what"
  mkfifo "$work/xtrace.fifo"
  perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } print time, " ", $_ if /^\d+:<:/' \
    <"$work/xtrace.fifo" >"$work/trace.$what" &
  local stamper=$!
  launch "$what" xtrace -n -d "$DISPLAY" -D ":$fake" -o "$work/xtrace.fifo" -- programme $((seconds + 30))
  local tracer=$pid from to
  # The program is the tracer's child.
  pid=$(pgrep -P "$tracer" | head -n 1)
  sleep 2
  from=$(date +%s.%N)
  sleep "$seconds"
  to=$(date +%s.%N)
  finish
  kill "$tracer" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  wait "$stamper" 2>/dev/null || true
  awk -v w="$what" -v from="$from" -v to="$to" '
    $1 < from || $1 >= to { next }
    { requests++; if (last == "" || $1 - last > 0.005) redraws++; last = $1 }
    / (Shm)?PutImage / { uploads++ }
    END {
      t = to - from
      printf "trace %s %.1f %.0f %.1f\n", w, redraws / t, requests / t, redraws ? uploads / redraws : 0
    }' "$work/trace.$what" | tee -a "$work/results" |
    awk '{ printf "  traced    %-11s %5.1f redraws/s   %5.0f X requests/s   %4.1f uploads per redraw\n", $2, $3, $4, $5 }'
}

echo "Side by side, ${seconds} s each, ${rounds} rounds (own, X server and sound server CPU, % of one core):"
for round in $(seq "$rounds"); do
  echo " round $round"
  for what in pulseplayer recorder "${meter_runs[@]}" jackplayer jkmeter; do
    measure "$round" programme "$what" programme $((seconds + 30))
  done
  for what in pulseplayer recorder plain; do
    measure "$round" silence "$what" silence $((seconds + 30))
  done
done
echo "Through the X protocol tracer, ${seconds} s each:"
for what in "${meter_runs[@]}" jkmeter; do trace "$what"; done

# The table: the medians over the rounds (whole: of each run's sum), the sound server's share net
# of its player alone in the same round, the traced figures, and the ratios of the runs side by
# side.
awk '
  function med(a, n,   i, j, t) {
    for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
  }
  function column(k, field,   i, a) { for (i = 0; i < n[k]; i++) a[i] = v[k, i, field]; return med(a, n[k]) }
  function ratio(k1, k2, f1, f2,   i, a, m) {
    m = n[k1] < n[k2] ? n[k1] : n[k2]
    for (i = 0; i < m; i++) a[i] = v[k2, i, f2] > 0 ? v[k1, i, f1] / v[k2, i, f2] : 0
    return med(a, m)
  }
  function row(name, k, t) {
    if (!(k in n)) return
    printf "| %s | %.2f | %.2f | %.2f | %.2f |", name, column(k, 1), column(k, 2), column(k, 3), column(k, 4)
    if (t in redraws) printf " %.1f | %.1f | %.0f |\n", uploads[t], redraws[t], requests[t]
    else printf " | | |\n"
  }
  $1 == "run" {
    label = $2; what = $3; round = $4; own = $5; x = $6; server = $7
    if (what ~ /player$/) base[label, what, round] = server
    else server -= base[label, (what == "jkmeter" ? "jackplayer" : "pulseplayer"), round]
    k = label " " what; i = n[k]++
    v[k, i, 1] = own; v[k, i, 2] = x; v[k, i, 3] = server; v[k, i, 4] = own + x + server
  }
  $1 == "trace" { redraws[$2] = $3; requests[$2] = $4; uploads[$2] = $5 }
  END {
    printf "\n| | own | X | sound server | whole | uploads per redraw | redraws/s | X requests/s |\n"
    printf "|---|---|---|---|---|---|---|---|\n"
    row("parec at the meter'"'"'s 25 ms fragments (recording alone)", "programme recorder", "")
    row("jkmeter (two bars, 25 redraws/s, JACK)", "programme jkmeter", "jkmeter")
    row("the meter, plain, 600 px", "programme plain", "plain")
    row("the meter, everything on", "programme allon", "allon")
    row("before: the meter, plain, 600 px", "programme beforeplain", "beforeplain")
    row("before: the meter, everything on", "programme beforeallon", "beforeallon")
    row("parec in silence", "silence recorder", "")
    row("the meter, plain, in silence", "silence plain", "")
    printf "\nTaken off the sound servers'"'"' figures above, the player alone (its whole figure):\n"
    printf "  pacat into PulseAudio %.2f %%, in silence %.2f %%; ecasound into jackd (dummy driver) %.2f %%\n", column("programme pulseplayer", 3), column("silence pulseplayer", 3), column("programme jackplayer", 3)
    printf "\nMedians of the ratios of the runs side by side:\n"
    printf "  plain meter whole / parec whole           %.2f\n", ratio("programme plain", "programme recorder", 4, 4)
    printf "  plain meter own / jkmeter own             %.2f\n", ratio("programme plain", "programme jkmeter", 1, 1)
    printf "  everything on whole / plain meter whole   %.2f\n", ratio("programme allon", "programme plain", 4, 4)
    printf "  meter whole / parec whole, in silence     %.2f\n", ratio("silence plain", "silence recorder", 4, 4)
    if ("programme beforeplain" in n) {
      printf "  plain meter whole / before whole          %.2f\n", ratio("programme plain", "programme beforeplain", 4, 4)
      printf "  everything on whole / before whole        %.2f\n", ratio("programme allon", "programme beforeallon", 4, 4)
    }
  }' "$work/results"
