#!/usr/bin/env bash
# What ravelon.exe loads, checked against two fixed lists: the DLLs of its import table,
# loaded before its window shows (only system DLLs every supported Windows has), and the
# DLLs it loads on first use (file dialogs, screen readers, the fallback timer, network
# outputs, dropped files, songs), which must stay out of the first list.
#
#   tests/packaging/check-windows-imports.sh OBJDUMP ravelon.exe
set -euo pipefail
objdump=$1
exe=$2
here=$(dirname "$0")
at_start="advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll"
on_first_use="avrt.dll comdlg32.dll mfplat.dll mfreadwrite.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll winmm.dll ws2_32.dll"

lower_sorted() { tr 'A-Z ' 'a-z\n' | sed '/^$/d' | sort -u; }
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower_sorted)
[ -n "$imports" ] || { echo "imports check: no import table read from $exe" >&2; exit 1; }
delayed=$(python3 "$here/delay-imports.py" "$exe" | lower_sorted)

failed=0
# Every DLL loaded at start must be one of those allowed; a delay-loaded one must be
# exactly those listed, so that a call which starts loading another DLL, or one that
# stops being deferred, is noticed.
for dll in $imports; do
  case " $at_start " in
    *" $dll "*) ;;
    *) echo "imports check: $exe loads $dll before its window shows" >&2; failed=1 ;;
  esac
done
if [ "$delayed" != "$(echo "$on_first_use" | lower_sorted)" ]; then
  echo "imports check: $exe loads on first use:" $delayed >&2
  echo "               the list expects:        " $on_first_use >&2
  failed=1
fi
[ "$failed" = 0 ] || exit 1
echo "imports check: at start:" $imports
echo "               on first use:" $delayed
