#!/usr/bin/env bash
# Checks a built Windows program: its file type, and that it imports only
# KnownDLLs (no compiler runtime, FLTK, zlib or libzip DLL has to lie beside
# it, and no DLL planted beside it can be loaded in its place).
#   scripts/check-windows-program.sh EXE x86|x64 [GUI|console]
# The kind defaults to GUI, a window program.
set -euo pipefail
exe=$1
kind=${3:-GUI}
case $2 in
x86) want="PE32 executable ($kind) Intel 80386" objdump=i686-w64-mingw32-objdump ;;
x64) want="PE32+ executable ($kind) x86-64" objdump=x86_64-w64-mingw32-objdump ;;
esac
# KnownDLLs (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs
# of Windows 10 and 11) that a program may import: Windows maps these from
# the system folder whatever lies beside the program. Every other DLL
# (newdev, cfgmgr32, comctl32, ...) is found through the DLL search, which
# looks beside the program first, so the programs load them at run time from
# the system folder instead.
known_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comdlg32.dll setupapi.dll msvcrt.dll ws2_32.dll shlwapi.dll imm32.dll)

type=$(file -b "$exe")
if [[ $type != "$want"* ]]; then
  echo "$exe: $type; want $want" >&2
  exit 1
fi
status=0
while read -r dll; do
  dll=${dll,,}
  known=0
  for known_dll in "${known_dlls[@]}"; do
    [ "$dll" = "$known_dll" ] && known=1
  done
  if [ $known = 0 ]; then
    echo "$exe imports $dll, which is no KnownDLL: it would be looked for beside the program" >&2
    status=1
  fi
done < <("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p')
exit $status
