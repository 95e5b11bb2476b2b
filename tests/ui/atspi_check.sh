#!/usr/bin/env bash
# Runs AtSpiCheck.py against the program on a virtual X display, with a session bus of
# its own (the accessibility bus launcher is started on it by the script), so nothing
# of the desktop it runs on is touched. The outer limit stops a hang.
set -euo pipefail
program=$1
here=$(dirname "$0")
exec timeout -k 5 90 xvfb-run -a -s "-screen 0 480x400x24" \
  dbus-run-session -- /usr/bin/python3 "$here/AtSpiCheck.py" "$program"
