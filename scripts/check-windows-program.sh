#!/usr/bin/env bash
# Checks a built Windows program: its file type, that it imports only
# KnownDLLs (no compiler runtime, FLTK, zlib or libzip DLL has to lie beside
# it, and no DLL planted beside it can be loaded in its place), that it asks
# the loader for ASLR and DEP, and that it carries the stack protector.
#   scripts/check-windows-program.sh EXE x86|x64 [GUI|console]
# The kind defaults to GUI, a window program. A stripped program's symbols
# are read from the debug file its debug link names, beside it.
set -euo pipefail
exe=$1
kind=${3:-GUI}
case $2 in
x86) want="PE32 executable ($kind) Intel 80386" triplet=i686-w64-mingw32 ;;
x64) want="PE32+ executable ($kind) x86-64" triplet=x86_64-w64-mingw32 ;;
esac
objdump=$triplet-objdump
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

# ASLR (a 64-bit program with addresses above 4 GB too) and DEP, asked for
# by the program itself rather than left to the linker's defaults.
characteristics=(DYNAMIC_BASE NX_COMPAT)
[ "$2" = x64 ] && characteristics+=(HIGH_ENTROPY_VA)
present=$("$objdump" -p "$exe" | sed -n '/^DllCharacteristics/,/^[^[:space:]]/s/^[[:space:]]\+//p')
for characteristic in "${characteristics[@]}"; do
  if ! grep -qx "$characteristic" <<<"$present"; then
    echo "$exe lacks the DLL characteristic $characteristic" >&2
    status=1
  fi
done

# Prints the file name a stripped program's debug link names: the bytes of
# its .gnu_debuglink section up to the first NUL, read from objdump's dump.
debug_link() {
  local word i byte name=
  for word in $("$objdump" -s -j .gnu_debuglink "$1" 2>/dev/null |
    awk '/^ [0-9a-f]+ / { print $2, $3, $4, $5 }'); do
    for ((i = 0; i < ${#word}; i += 2)); do
      byte=${word:i:2}
      [[ $byte = 00 || ! $byte =~ ^[0-9a-f]{2}$ ]] && printf '%s' "$name" && return
      name+=$(printf '%b' "\\x$byte")
    done
  done
}

# The stack protector: its guard and its failure handler are linked in only
# when the code was compiled to call them (32-bit names carry one more _).
symbols=$exe
link=$(debug_link "$exe")
[ -n "$link" ] && symbols=$(dirname "$exe")/$link
defined=$("$triplet-nm" --defined-only "$symbols" 2>/dev/null || true)
for symbol in __stack_chk_fail __stack_chk_guard; do
  if ! grep -qE " _?$symbol\$" <<<"$defined"; then
    echo "$exe: $symbols defines no $symbol; build it with -fstack-protector-strong" >&2
    status=1
  fi
done
exit $status
