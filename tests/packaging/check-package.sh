#!/usr/bin/env bash
# Checks the Debian package `make package` left in the build folder given: what it holds,
# that the program in it starts, and that its desktop entry and metainfo validate.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_FOLDER}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/ravelon_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

failed=0
fail() { echo "package: $*"; failed=1; }

for file in usr/bin/ravelon \
            usr/share/applications/org.example.ravelon.desktop \
            usr/share/icons/hicolor/scalable/apps/org.example.ravelon.svg \
            usr/share/metainfo/org.example.ravelon.metainfo.xml \
            usr/share/ravelon/examples/scanner.r \
            usr/share/doc/ravelon/copyright \
            usr/lib/udev/rules.d/70-ravelon-ftdi.rules; do
  [ -e "$unpacked/$file" ] || fail "missing /$file"
done

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libqt6widgets6*) ;; *) fail "Depends does not name the Qt it was built with: $depends" ;; esac

# Started as from a terminal with no display: it answers without one.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$unpacked/usr/bin/ravelon" --version) || fail "--version failed"
[ "$said" = "Ravelon $version" ] || fail "--version said '$said'"

# Both validators print nothing but their verdict when there is nothing to say.
entry=$(desktop-file-validate "$unpacked/usr/share/applications/org.example.ravelon.desktop" 2>&1) || fail "desktop entry refused"
[ -z "$entry" ] || fail "desktop entry: $entry"
metainfo=$(appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/org.example.ravelon.metainfo.xml" 2>&1) \
  || fail "metainfo refused"
if echo "$metainfo" | grep -qE '^[EWIP]:'; then fail "metainfo: $metainfo"; fi

[ "$failed" = 0 ] && echo "package: $(basename "$deb") holds $(dpkg-deb -c "$deb" | grep -vc '/$') files and checks out"
exit "$failed"
