#!/usr/bin/env bash
# Takes docs/screenshot.png of the window as a user sees it, on a virtual X display.
# With "play" after the file name, presses ON first (F5) and shows the window playing:
# on a machine without a usable LPT1 that is the message saying why the lights stay dark.
# Anything after that goes to the program, for instance a pattern with its song:
#   scripts/screenshot.sh docs/lights-to-music.png "" examples/scanner.r --music beat.wav
set -euo pipefail
cd "$(dirname "$0")/.."
need=""
for p in xvfb xauth imagemagick x11-utils xdotool; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || need="$need $p"
done
if [ -n "$need" ]; then
  sudo_cmd=""; [ "$(id -u)" = 0 ] || sudo_cmd=sudo
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need
fi
out=${1:-docs/screenshot.png}
play=${2:-}
shift $(( $# < 2 ? $# : 2 ))
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 480x400x24" bash -c '
  ./build/ravelon "${@:2}" & app=$!
  for i in $(seq 50); do xwininfo -root -tree 2>/dev/null | grep -q "Ravelon v" && break; sleep 0.2; done
  sleep 1
  id=$(xwininfo -root -tree | grep "Ravelon v" | head -n 1 | awk "{print \$1}")
  if [ "$1" = play ] && [ -n "$id" ]; then
    xdotool windowfocus --sync "$id" key F5
    sleep 1
  fi
  import -window "${id:-root}" "$0"
  kill $app' "$out" "$play" "$@"
echo "wrote $out"
