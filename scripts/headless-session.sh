# Functions for running the meter where there is no display or no sound server: an Xvfb screen, a
# private PulseAudio daemon whose null sink is the meter's input, a test signal played into it,
# and a settings file of known contents. Sourced by run.sh and bench/whole-program.sh.
#
# session_start <dir>        starts Xvfb and the daemon; exports DISPLAY, PULSE_SERVER,
#                            XDG_CONFIG_HOME (an empty settings folder under <dir>)
# session_settings <size> <left> <top> <cal>   writes the meter's settings file
# session_play <signal arguments...>           plays ppm-test-signal's output, replacing the last
# session_stop               stops everything session_start and session_play started

# shellcheck source=scripts/xvfb.sh
. "$session_top/scripts/xvfb.sh"

session_dir=""
session_player_pid=""

session_start() {
  session_dir=$1
  mkdir -p "$session_dir"
  xvfb_start 1280x800 "$session_dir/xvfb.log" || return 1
  local server
  server=$("$session_top/scripts/private-pulse.sh" start "$session_dir/pulse")
  export "${server?}"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  export XDG_CONFIG_HOME="$session_dir/config"
  mkdir -p "$XDG_CONFIG_HOME/Moswick"
}

session_settings() {
  printf '[General]\ncal=%s\nSize=%s\nontop=1\nShowMS=1\nMsix=1\nleft=%s\ntop=%s\n' \
    "$4" "$1" "$2" "$3" >"$XDG_CONFIG_HOME/Moswick/Korvane.conf"
}

# The player asks for 100 ms of latency, as media players do: the null sink renders in blocks of a
# quarter of the smallest latency asked of it, so a player asking for less would make the meter's
# source deliver in small pieces more often than a real source does.
session_play() {
  session_stop_player
  ( "$session_signal" "$@" | pacat --playback --raw --format=s16le --rate=48000 --channels=2 \
      --latency-msec=100 ) 2>>"$session_dir/player.log" &
  session_player_pid=$!
}

session_stop_player() {
  if [ -n "$session_player_pid" ]; then
    pkill -P "$session_player_pid" 2>/dev/null || true
    kill "$session_player_pid" 2>/dev/null || true
    wait "$session_player_pid" 2>/dev/null || true
    session_player_pid=""
  fi
}

session_stop() {
  session_stop_player
  [ -n "$session_dir" ] && "$session_top/scripts/private-pulse.sh" stop "$session_dir/pulse" || true
  xvfb_stop
}
