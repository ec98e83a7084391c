#!/usr/bin/env bash
# Runs a command on a screen of its own: a fresh Xvfb of the given size, stopped after it.
# Ends with the command's status.
#   on-xvfb.sh <width>x<height> <command> [arguments...]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/xvfb.sh
. "$top/scripts/xvfb.sh"
geometry=$1
shift
log=$(mktemp /tmp/ppm-xvfb.XXXXXX.log)
trap 'xvfb_stop; rm -f "$log"' EXIT
xvfb_start "$geometry" "$log" || { cat "$log" >&2; exit 1; }
"$@"
