#!/usr/bin/env bash
# Runs the libFuzzer harnesses for a long while, one after the other (each keeps one core busy):
#   fuzz.sh [seconds] [harness...]
# seconds: how long each harness runs, 600 by default; harness: the name of a fuzz/<name>Fuzz.cpp
# (Calibration, IntegerText, BufferEvaluation, SettingsFile), every one by default. Builds the
# fuzz preset first. A harness starts from its seeds in fuzz/corpus/<name>, which it only reads,
# and from the inputs earlier runs kept in build/fuzz/corpus/<name>, where it keeps its own. A
# crash or a failed property leaves its input in build/fuzz/crashes/<name>/; the whole output is in
# build/fuzz/logs/<name>.log. Prints for each harness its executions per second and the
# executions in all, and ends non-zero when any harness failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds] [harness...]" >&2; exit 2; }
[ $# -gt 0 ] && shift
harnesses=()
for name in "$@"; do
  name=${name%Fuzz}
  if [ ! -f "fuzz/${name}Fuzz.cpp" ]; then
    echo "no harness $name: there is no fuzz/${name}Fuzz.cpp" >&2
    exit 2
  fi
  harnesses+=("$name")
done
if [ ${#harnesses[@]} -eq 0 ]; then
  for source in fuzz/*Fuzz.cpp; do
    harnesses+=("$(basename "$source" Fuzz.cpp)")
  done
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
build=build/fuzz
summary=()
failed=()
for name in "${harnesses[@]}"; do
  program=$build/fuzz/${name}Fuzz
  corpus=$build/corpus/$name
  crashes=$build/crashes/$name
  log=$build/logs/$name.log
  mkdir -p "$corpus" "$crashes" "$build/logs"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$crashes/")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")

  echo "$name: fuzzing for $seconds s, output in $log"
  status=0
  "$program" "${options[@]}" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  # libFuzzer's final statistics, printed also when it stops at a crash.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  line=$(printf '%-18s %10s exec/s %14s executions' "$name" "${rate:-?}" "${runs:-?}")
  if [ $status -ne 0 ]; then
    line+="  FAILED (status $status), input in $crashes/"
    failed+=("$name")
    grep -m 1 -E '^property failed|ERROR: |runtime error' "$log" || true
  fi
  echo "$line"
  summary+=("$line")
done

echo
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
