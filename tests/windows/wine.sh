#!/usr/bin/env bash
# Runs a Windows program under Wine in the test run's own prefix:
#   wine.sh ARCH PREFIX PROGRAM [ARGS...]
# ARCH is x64 (Debian's wine64) or x86 (the i386 Wine of scripts/wine32.sh);
# PROGRAM "wineserver" runs that Wine's server instead (wineserver -k ends
# it). The first use makes the prefix (wineboot -i); later uses wait for it
# and reuse it. Nothing outside PREFIX is touched. This is wine_run of
# harness.sh, as a command that tests, benchmarks and CTest can start.
set -euo pipefail
. "$(dirname "$0")/harness.sh"
wine_run "$@"
