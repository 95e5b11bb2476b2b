#!/usr/bin/env bash
# What ravelon.exe loads before its window shows: the DLLs in its import table. Only
# system DLLs every supported Windows has, and none of those it loads on first use
# (file dialogs, screen readers, the fallback timer, network outputs, dropped files).
#
#   tests/packaging/check-windows-imports.sh OBJDUMP ravelon.exe
set -euo pipefail
objdump=$1
exe=$2
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || { echo "imports check: no import table read from $exe" >&2; exit 1; }
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll comctl32.dll msvcrt.dll "
for dll in $imports; do
  case "$allowed" in
    *" $dll "*) ;;
    *) echo "imports check: $exe loads $dll before its window shows" >&2; exit 1 ;;
  esac
done
# The deferred ones are still there, to be loaded when first called.
for dll in comdlg32 oleacc oleaut32 ole32 shell32 winmm ws2_32 avrt; do
  grep -qai "$dll.dll" "$exe" || { echo "imports check: $exe does not name $dll.dll at all" >&2; exit 1; }
done
echo "imports check: $(echo $imports | tr '\n' ' ')"
