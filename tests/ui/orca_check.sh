#!/usr/bin/env bash
# Runs OrcaCheck.py against the program on a virtual X display, with a session bus of its
# own, so nothing of the desktop it runs on is touched (Orca's settings and
# speech-dispatcher's are the check's own too). The outer limit stops a hang.
set -euo pipefail
program=$1
shift
here=$(dirname "$0")
exec timeout -k 5 240 xvfb-run -a -s "-screen 0 480x400x24" \
  dbus-run-session -- /usr/bin/python3 "$here/OrcaCheck.py" "$program" "$@"
