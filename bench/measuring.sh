# shellcheck shell=bash
# What the whole-program benchmarks share: the scheduler's run time of processes and threads, and
# the recorder that stands for the meter's input. Sourced.
#
# cpu_ns <task folder>   nanoseconds the thread has run on a CPU
# process_ns <pid>       ... and the process: the sum over all its threads
# threads <pid>          one line per thread: its name (blanks as _), its nanoseconds so far and
#                        its voluntary context switches so far
# record_as_the_meter    records the default source to /dev/null in the background as the meter
#                        does, in the format and fragments it asks for; its pid is in $!

# The scheduler's own count is exact, where user + sys time is sampled at the clock tick and misses
# or over-counts a thread that runs in short bursts.
cpu_ns() { awk '{ print $1 }' "$1/schedstat"; }
# Printed as a whole number with %.0f: Debian's awk (mawk) prints %d no higher than 2^31 - 1, so a
# process past 2.1 s of CPU (a sound server or an X server some minutes into a run) would seem to
# stand still.
process_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

threads() {
  local task name
  for task in /proc/"$1"/task/*; do
    name=$(tr ' ' _ <"$task/comm")
    echo "$name $(cpu_ns "$task") $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
  done
}

# The meter asks the server for fragments of two 12.5 ms buffers (capture/pulse/RecordFragment.h)
# and for latency adjustment, as parec does when given a latency.
recorder_fragment_msec=25
record_as_the_meter() {
  parec --latency-msec="$recorder_fragment_msec" --raw --format=s16le --rate=48000 --channels=2 \
    >/dev/null &
}
