#!/usr/bin/env bash
# Checks a built Windows program: its file type, and that it imports only
# DLLs that ship with Windows (no compiler runtime, FLTK, zlib or libzip
# DLL has to lie beside it).
#   scripts/check-windows-program.sh EXE x86|x64 [GUI|console]
# The kind defaults to GUI, a window program.
set -euo pipefail
exe=$1
kind=${3:-GUI}
case $2 in
x86) want="PE32 executable ($kind) Intel 80386" objdump=i686-w64-mingw32-objdump ;;
x64) want="PE32+ executable ($kind) x86-64" objdump=x86_64-w64-mingw32-objdump ;;
esac
system_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comctl32.dll comdlg32.dll setupapi.dll newdev.dll cfgmgr32.dll ws2_32.dll wsock32.dll
  msvcrt.dll imm32.dll winspool.drv shlwapi.dll version.dll)

type=$(file -b "$exe")
if [[ $type != "$want"* ]]; then
  echo "$exe: $type; want $want" >&2
  exit 1
fi
status=0
while read -r dll; do
  dll=${dll,,}
  known=0
  for system_dll in "${system_dlls[@]}"; do
    [ "$dll" = "$system_dll" ] && known=1
  done
  if [ $known = 0 ]; then
    echo "$exe imports $dll, which does not ship with Windows" >&2
    status=1
  fi
done < <("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p')
exit $status
