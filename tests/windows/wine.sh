#!/usr/bin/env bash
# Runs a Windows program under Wine in the test run's own prefix:
#   wine.sh ARCH PREFIX PROGRAM [ARGS...]
# ARCH is x64 (Debian's wine64) or x86 (the i386 Wine of scripts/wine32.sh);
# PROGRAM "wineserver" runs that Wine's server instead (wineserver -k ends
# it). The first use makes the prefix (wineboot -i); later uses wait for it
# and reuse it. Nothing outside PREFIX is touched.
set -euo pipefail
arch=$1
prefix=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
# Mono and Gecko are not needed; without this Wine offers to download them.
# Without its debugger a crashing program ends at once instead of waiting.
# A caller's own overrides come after these.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
case $arch in
x64) wine=(/usr/lib/wine/wine64) wineserver=(/usr/lib/wine/wineserver) ;;
x86)
  wine32=$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine32.sh
  wine=(bash "$wine32" wine) wineserver=(bash "$wine32" wineserver)
  ;;
*)
  echo "wine.sh: unknown architecture $arch" >&2
  exit 1
  ;;
esac
if [ "${1:-}" = wineserver ]; then
  shift
  exec "${wineserver[@]}" "$@"
fi
# Makes the prefix. Under the i386 Wine, wineboot now and then waits for
# ever on a process that qemu has left stuck, with nothing running: such a
# start is ended, with its server, and made again.
make_prefix() {
  local attempt
  for attempt in 1 2 3; do
    rm -rf "$prefix"
    timeout 180 "${wine[@]}" wineboot -i >/dev/null 2>&1 &&
      timeout 180 "${wineserver[@]}" -w && touch "$prefix/.made" && return 0
    echo "wine.sh: making the prefix $prefix did not end; made again" >&2
    "${wineserver[@]}" -k >/dev/null 2>&1 || true
  done
  return 1
}

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  [ -f "$prefix/.made" ] || make_prefix 9>&-
  # One server for the whole run, kept a while between programs, spares
  # every test the server's start-up. Wine's own services start with the
  # first program of a server and live as long as it: started here, with
  # no output of the caller's, so that no test's output stays open behind
  # them and CTest never waits for the server to quit. A start that qemu
  # leaves stuck (see make_prefix) is ended with its server.
  "${wineserver[@]}" -p30 9>&- </dev/null >/dev/null 2>&1 || true
  timeout 120 "${wine[@]}" cmd /c exit 9>&- </dev/null >/dev/null 2>&1 ||
    [ $? != 124 ] || "${wineserver[@]}" -k 9>&- >/dev/null 2>&1 || true
) 9>"$prefix.lock"
exec "${wine[@]}" "$@"
