#!/usr/bin/env bash
# The X server goes away under the running meter (the session ends, Xvfb is killed): the meter
# ends with status 1 and a line that says why, rather than hanging on or dying by a signal.
#   x-lost.sh <ppm-meter> <top folder>
set -uo pipefail
meter=$1
top=$2
# shellcheck source=scripts/xvfb.sh
. "$top/scripts/xvfb.sh"
work=$(mktemp -d /tmp/ppm-x-lost.XXXXXX)
cleanup() {
  xvfb_stop
  "$top/scripts/private-pulse.sh" stop "$work/pulse" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/meter.err" >&2 2>/dev/null; exit 1; }

xvfb_start 1280x1024 "$work/xvfb.log" || fail "no Xvfb"
server=$("$top/scripts/private-pulse.sh" start "$work/pulse") || fail "no sound server"
export "${server?}" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$meter" 2>"$work/meter.err" &
meter_pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^ PPM$' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --onlyvisible --name '^ PPM$' >/dev/null 2>&1 || fail "the meter showed no window"
sleep 0.3
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
status=0
for _ in $(seq 100); do kill -0 "$meter_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$meter_pid" 2>/dev/null && { kill -KILL "$meter_pid"; fail "the meter still runs 10 s after the X server went"; }
wait "$meter_pid" || status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1"
grep -q "X11 connection broke" "$work/meter.err" || fail "no line that says the X connection broke"
echo "the meter ended with status 1: $(grep 'X11' "$work/meter.err")"
