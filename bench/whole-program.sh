#!/usr/bin/env bash
# What the running meter costs, against what merely recording its input costs: the release build
# metering for the given seconds under Xvfb with a private sound server, and in turns with it the
# input-only recorder (parec with the meter's 25 ms fragments, writing to /dev/null) on the same
# source, once with a moving programme signal and once with silence. (Not at the same time: the
# server would hand the meter its sound in the recorder's smaller pieces.) Prints for each the CPU
# time of the process (the scheduler's run time of all its threads, % of one core), the meter's
# share of the X server, the peak resident memory and, per thread, its CPU and its wake-ups a second (the times it slept and was woken:
# voluntary context switches); with several runs,
# the medians and the median of the meter-to-recorder ratio of each pair of runs. Then the meter's
# CPU while it waits for a sound server that is gone, and the time from a close request (SIGTERM)
# to the process's end with and without one.
#
#   bench/whole-program.sh [seconds] [runs]     (builds build/release first)
#   PPM_BENCH_METER=<ppm-meter> bench/whole-program.sh ...   measures that build of the meter
#                                                            instead
#   PPM_BENCH_BEFORE=<ppm-meter> bench/whole-program.sh ...  measures that build too, in turns
#                                                            with the others ("before": an
#                                                            earlier one, to compare)
#   PPM_BENCH_STANDARDS=1 bench/whole-program.sh ...         measures the meter a second time, in
#                                                            turns with the others, with the
#                                                            standards' options on ("standards":
#                                                            IEC 60268-10 Type IIa ballistics,
#                                                            true-peak lamps and the peak
#                                                            readout, from the settings file
#                                                            written before its start)
#   PPM_BENCH_FACE=NAME bench/whole-program.sh ...           measures the meter once more, in
#                                                            turns with the others, as the meter
#                                                            NAME (ebu, din, nordic, vu, bbc-iia:
#                                                            its face and ballistics) and nothing
#                                                            else changed ("face"), and prints its
#                                                            cost over the plain meter
#   PPM_BENCH_LOUDNESS=1 bench/whole-program.sh ...          measures the meter once more, in
#                                                            turns with the others, with the
#                                                            loudness strip on and nothing else
#                                                            changed ("loudness"), and prints
#                                                            its cost over the meter without it
#   PPM_BENCH_STEREO=1 bench/whole-program.sh ...            measures the meter once more, in
#                                                            turns with the others, with the
#                                                            correlation meter and the
#                                                            goniometer on and nothing else
#                                                            changed ("stereo"), and prints
#                                                            their cost over the meter without
#                                                            them
#
# On a shared or virtual machine single figures scatter by half a percentage point; the ratio of
# two runs side by side scatters much less.
set -euo pipefail
session_top=$(cd "$(dirname "$0")/.." && pwd)
cd "$session_top"
seconds=${1:-30}
runs=${2:-1}

./scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
meter=${PPM_BENCH_METER:-$session_top/build/release/app/ppm-meter}
before=${PPM_BENCH_BEFORE:-}
standards=${PPM_BENCH_STANDARDS:-}
loudness=${PPM_BENCH_LOUDNESS:-}
face=${PPM_BENCH_FACE:-}
stereo=${PPM_BENCH_STEREO:-}
# The stored ballistics name the meter.
case "$face" in
  '') ;;
  bbc-iia) face_ballistics=iec-iia ;;
  ebu) face_ballistics=iec-iib ;;
  din | nordic | vu) face_ballistics=$face ;;
  *) echo "PPM_BENCH_FACE takes ebu, din, nordic, vu or bbc-iia" >&2; exit 2 ;;
esac
session_signal="$session_top/build/release/tools/ppm-test-signal"

. ./scripts/headless-session.sh
# shellcheck source=bench/measuring.sh
. ./bench/measuring.sh
work=$(mktemp -d /tmp/ppm-bench.XXXXXX)
trap 'session_stop; rm -rf "$work"' EXIT
session_start "$work"

# The settings file a run starts from: the classic defaults, with the standards' options on, or
# with the loudness strip on.
settings_for() {
  session_settings 600 0 0 -12
  if [ "$1" = standards ]; then
    printf 'Ballistics=iec-iia\nOverLamps=true\nPeakReadout=1\n' >>"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
  elif [ "$1" = loudness ]; then
    printf 'Loudness=1\n' >>"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
  elif [ "$1" = face ]; then
    printf 'Ballistics=%s\n' "$face_ballistics" >>"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
  elif [ "$1" = stereo ]; then
    printf 'Correlation=1\nGoniometer=1\n' >>"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
  fi
}
settings_for meter

# measure <label> meter|standards|loudness|face|stereo|before|recorder <signal...>: one run; appends its figures to
# $work/results as
#   run <label> <what> <cpu %> <X %> <peak MB>
#   thread <label> <what> <name> <cpu %> <wake-ups/s>
measure() {
  local label=$1 what=$2
  shift 2
  session_play "$@"
  local pid
  if [ "$what" != recorder ]; then
    settings_for "$what"
    if [ "$what" = before ]; then "$before" & else "$meter" & fi
    pid=$!
    until xdotool search --name '^ PPM$' >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "the meter ended at start" >&2; exit 1; }
      sleep 0.2
    done
  else
    record_as_the_meter
    pid=$!
  fi
  sleep 2  # start-up and the first paints are not part of the steady state
  local p0 x0 p1 x1 hwm
  p0=$(process_ns "$pid")
  x0=$(process_ns "$xvfb_pid")
  threads "$pid" >"$work/threads0"
  sleep "$seconds"
  p1=$(process_ns "$pid")
  x1=$(process_ns "$xvfb_pid")
  threads "$pid" >"$work/threads1"
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v l="$label" -v w="$what" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v s="$seconds" -v h="$hwm" \
    'BEGIN { printf "run %s %s %.3f %.3f %.1f\n", l, w, p / s / 1e7, x / s / 1e7, h / 1024 }' \
    >>"$work/results"
  # Threads by name: the same thread in both samples (a name may repeat; their sums are taken).
  awk -v l="$label" -v w="$what" -v s="$seconds" '
    NR == FNR { c0[$1] += $2; z0[$1] += $3; next }
    { c1[$1] += $2; z1[$1] += $3 }
    END { for (n in c1) printf "thread %s %s %s %.3f %.1f\n", l, w, n, (c1[n] - c0[n]) / s / 1e7, (z1[n] - z0[n]) / s }
  ' "$work/threads0" "$work/threads1" >>"$work/results"
  grep "^run $label $what " "$work/results" | tail -n 1 |
    awk '{ printf "%-9s %-8s %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", $2, $3, $4, $5, $6 }'
}

# The medians over the runs of one label: the processes, their ratios to the recorder (the median
# of the per-pair ratios), with the standards' options on the ratio to the classic meter, and the
# threads; with the loudness strip on, its cost over the meter without it (the median of the
# differences of the runs side by side, in percentage points of one core) and their ratio.
summary() {
  local label=$1
  awk -v l="$label" '
    function med(a, n,   i, j, t) {
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    BEGIN { nm = 0; nr = 0; nb = 0; ns = 0; nl = 0; nf = 0; nt = 0; nk = 0 }
    $1 == "run" && $2 == l && $3 == "meter" { m[nm] = $4; x[nm] = $5; rm[nm] = $6; nm++ }
    $1 == "run" && $2 == l && $3 == "recorder" { r[nr] = $4; rr[nr] = $6; nr++ }
    $1 == "run" && $2 == l && $3 == "before" { b[nb] = $4; bx[nb] = $5; br[nb] = $6; nb++ }
    $1 == "run" && $2 == l && $3 == "standards" { s[ns] = $4; sx[ns] = $5; sr[ns] = $6; ns++ }
    $1 == "run" && $2 == l && $3 == "loudness" { ld[nl] = $4; lx[nl] = $5; lr[nl] = $6; nl++ }
    $1 == "run" && $2 == l && $3 == "face" { fc[nf] = $4; fx[nf] = $5; fr[nf] = $6; nf++ }
    $1 == "run" && $2 == l && $3 == "stereo" { st[nt] = $4; stx[nt] = $5; str[nt] = $6; nt++ }
    $1 == "thread" && $2 == l { k = $3 " " $4; if (!(k in tn)) { keys[nk++] = k; tn[k] = 0 }; tc[k, tn[k]] = $5; tw[k, tn[k]] = $6; tn[k]++ }
    END {
      for (i = 0; i < nm && i < nr; i++) ratio[i] = r[i] > 0 ? m[i] / r[i] : 0
      for (i = 0; i < nb && i < nr; i++) bratio[i] = r[i] > 0 ? b[i] / r[i] : 0
      for (i = 0; i < ns && i < nr; i++) sratio[i] = r[i] > 0 ? s[i] / r[i] : 0
      for (i = 0; i < ns && i < nm; i++) smratio[i] = m[i] > 0 ? s[i] / m[i] : 0
      for (i = 0; i < nl && i < nm; i++) { lmratio[i] = m[i] > 0 ? ld[i] / m[i] : 0; lmdiff[i] = ld[i] - m[i] }
      for (i = 0; i < nf && i < nm; i++) fmdiff[i] = fc[i] - m[i]
      for (i = 0; i < nt && i < nm; i++) { stdiff[i] = st[i] - m[i]; stxdiff[i] = st[i] + stx[i] - m[i] - x[i] }
      printf "%s, medians of %d runs:\n", l, nm
      printf "  meter    %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", med(m, nm), med(x, nm), med(rm, nm)
      printf "  recorder %5.2f %% of one core                       peak RSS %5.1f MB\n", med(r, nr), med(rr, nr)
      printf "  meter / recorder %.2f (median of the runs side by side)\n", med(ratio, (nm < nr ? nm : nr))
      if (nb > 0) {
        printf "  before   %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", med(b, nb), med(bx, nb), med(br, nb)
        printf "  before / recorder %.2f\n", med(bratio, (nb < nr ? nb : nr))
      }
      if (ns > 0) {
        printf "  standards %5.2f %% of one core  X server %5.2f %%   peak RSS %5.1f MB\n", med(s, ns), med(sx, ns), med(sr, ns)
        printf "  standards / recorder %.2f, standards / meter %.2f\n", med(sratio, (ns < nr ? ns : nr)), med(smratio, (ns < nm ? ns : nm))
      }
      if (nl > 0) {
        printf "  loudness %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", med(ld, nl), med(lx, nl), med(lr, nl)
        printf "  loudness - meter %+.2f %% of one core, loudness / meter %.2f (medians of the runs side by side)\n", med(lmdiff, (nl < nm ? nl : nm)), med(lmratio, (nl < nm ? nl : nm))
      }
      if (nf > 0) {
        printf "  face     %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", med(fc, nf), med(fx, nf), med(fr, nf)
        printf "  face - meter %+.2f %% of one core (median of the runs side by side)\n", med(fmdiff, (nf < nm ? nf : nm))
      }
      if (nt > 0) {
        printf "  stereo   %5.2f %% of one core   X server %5.2f %%   peak RSS %5.1f MB\n", med(st, nt), med(stx, nt), med(str, nt)
        printf "  stereo - meter %+.2f %% of one core, with the X server %+.2f %% (medians of the runs side by side)\n", med(stdiff, (nt < nm ? nt : nm)), med(stxdiff, (nt < nm ? nt : nm))
      }
      for (i = 0; i < nk; i++) {
        k = keys[i]; n = tn[k]
        for (j = 0; j < n; j++) { c[j] = tc[k, j]; w[j] = tw[k, j] }
        split(k, part, " ")
        printf "    %-8s thread %-18s %5.2f %%  %6.1f wake-ups/s\n", part[1], part[2], med(c, n), med(w, n)
      }
    }' "$work/results"
}

# The meter waiting for a lost server: its CPU over the given seconds, and the close time.
waiting() {
  settings_for meter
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
  meter0=$(process_ns "$pid")
  sleep "$seconds"
  meter1=$(process_ns "$pid")
  awk -v m=$((meter1 - meter0)) -v s="$seconds" \
    'BEGIN { printf "waiting   meter %5.2f %% of one core while no sound server answers\n", m / s / 1e7 }' |
    tee -a "$work/results"
  begun=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  ended=$(date +%s%N)
  echo "close without a server: $(( (ended - begun) / 1000000 )) ms from SIGTERM to the end" | tee -a "$work/results"
}

echo "Whole program at MeterSize 600, ${seconds} s each, against the input-only recorder:"
for _ in $(seq "$runs"); do
  for label in programme silence; do
    measure "$label" meter "$label" $((seconds + 30))
    [ -z "$standards" ] || measure "$label" standards "$label" $((seconds + 30))
    [ -z "$loudness" ] || measure "$label" loudness "$label" $((seconds + 30))
    [ -z "$face" ] || measure "$label" face "$label" $((seconds + 30))
    [ -z "$stereo" ] || measure "$label" stereo "$label" $((seconds + 30))
    [ -z "$before" ] || measure "$label" before "$label" $((seconds + 30))
    measure "$label" recorder "$label" $((seconds + 30))
  done
done
summary programme
summary silence
waiting
