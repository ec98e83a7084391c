# Starting an Xvfb screen for the meter where there is no display. Sourced.
#
# xvfb_start <width>x<height> <log file>   starts Xvfb on a free display and exports DISPLAY;
#                                          the server's process id is in xvfb_pid
# xvfb_stop                                stops it
#
# The server picks its own free display and says so once it accepts connections (-displayfd), so
# sessions started at the same moment never race for a number. -noreset: without it the server
# resets when its last client leaves, and a meter started in that moment cannot connect.

xvfb_pid=""

xvfb_start() {
  local geometry=$1 log=$2 number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  local tries=0
  until [ -s "$number_file" ]; do
    tries=$((tries + 1))
    if [ $tries -ge 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start; see $log" >&2
      rm -f "$number_file"
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
