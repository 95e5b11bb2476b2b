#!/usr/bin/env bash
# The Windows installer, silently, in the Wine prefix scripts/wine-session prepared:
# it installs the files and the Start-menu entry, the installed exe answers --version,
# and a silent uninstall leaves nothing behind.
#
#   scripts/wine-session PREFIX tests/packaging/check-windows-installer.sh SETUP.exe VERSION
set -euo pipefail
setup=$(realpath "$1")
version=$2
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)
fail() { echo "installer check: $*" >&2; exit 1; }

user_dir() { find "$WINEPREFIX/drive_c/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -1; }
start_menu="$(user_dir)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
installed=$(user_dir)/AppData/Local/Programs/Ravelon
[ -d "$installed" ] && fail "a Ravelon is already installed in $installed"

"$wine" "$setup" /S /CurrentUser </dev/null
# The installer has returned once its files are there; it may still be writing the last.
for _ in $(seq 100); do [ -f "$installed/uninstall.exe" ] && break; sleep 0.1; done
for file in ravelon.exe README.txt LICENSE.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "$file was not installed in $installed"
done
ls "$installed"/examples/*.r >/dev/null 2>&1 || fail "the examples were not installed"
[ -f "$start_menu/Ravelon.lnk" ] || fail "no Start-menu entry in $start_menu"
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravelon' /v DisplayName </dev/null 2>/dev/null \
  | grep -q Ravelon || fail "no entry in the list of installed apps"
answer=$("$wine" "$installed/ravelon.exe" --version </dev/null | tr -d '\r')
[ "$answer" = "Ravelon $version" ] || fail "the installed exe answered '$answer'"

# As the list of installed apps runs it (its QuietUninstallString).
"$wine" "$installed/uninstall.exe" /CurrentUser /S </dev/null
# The uninstaller runs again from %TEMP% and returns at once: wait for it to finish.
for _ in $(seq 200); do [ -e "$installed" ] || [ -e "$start_menu/Ravelon.lnk" ] || break; sleep 0.1; done
[ -e "$installed" ] && fail "the uninstaller left $installed"
[ -e "$start_menu/Ravelon.lnk" ] && fail "the uninstaller left the Start-menu entry"
if "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravelon' </dev/null >/dev/null 2>&1; then
  fail "the uninstaller left the entry in the list of installed apps"
fi
echo "installer check: installed, ran and uninstalled silently"
