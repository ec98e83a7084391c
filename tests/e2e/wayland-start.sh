#!/usr/bin/env bash
# The meter on a Wayland session without XWayland: a headless weston compositor, no X display,
# a private sound server. The meter must start, show its window (a toplevel with the meter's
# application id and a buffer attached), say once why position and on-top cannot be honoured,
# and end with status 0 on SIGTERM.
#   wayland-start.sh <ppm-meter> <private-pulse.sh>
set -euo pipefail
meter=$1
pulse=$2
work=$(mktemp -d /tmp/ppm-wayland.XXXXXX)
weston_pid=""
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  "$pulse" stop "$work/pulse" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/meter.err" ] && grep -v '^\[' "$work/meter.err" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY QT_QPA_PLATFORM
weston --backend=headless-backend.so --socket=ppm-wayland --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/ppm-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/ppm-wayland" ] || fail "weston did not start: $(tail -3 "$work/weston.log")"

server=$("$pulse" start "$work/pulse")
export "${server?}"
export WAYLAND_DISPLAY=ppm-wayland XDG_SESSION_TYPE=wayland XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

WAYLAND_DEBUG=client "$meter" >"$work/meter.out" 2>"$work/meter.err" &
meter_pid=$!
shown=0
for _ in $(seq 100); do
  if grep -q 'set_app_id("com.moswick.Korvane")' "$work/meter.err" &&
     grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/meter.err"; then
    shown=1
    break
  fi
  kill -0 "$meter_pid" 2>/dev/null || break
  sleep 0.1
done
[ $shown -eq 1 ] || fail "the meter showed no window"
kill -TERM "$meter_pid"
status=0
wait "$meter_pid" || status=$?
[ $status -eq 0 ] || fail "exit status $status after SIGTERM"
notes=$(grep -c '^ppm-meter: running on Wayland without XWayland' "$work/meter.err" || true)
[ "$notes" -eq 1 ] || fail "the Wayland note was printed $notes times"
echo "shown on Wayland, closed with status 0"
