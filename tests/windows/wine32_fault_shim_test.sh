# The i386 Wine's fault shim works: fault_probe.exe takes two access
# violations and handles them, and with the shim it ends as on Windows, with
# 0 and "handled". Without the shim the result depends on the machine's
# qemu: one that leaves the trap number at -1 makes Wine take the fault for
# something else and end the program, a newer one handles it. That run is
# reported, not judged: the shim is kept for the older qemu and changes
# nothing where the trap number is right.
# Usage: bash wine32_fault_shim_test.sh FAULT_PROBE_EXE SOURCE_DIR BUILD_DIR
set -u
PROBE=$1
SRC=$2
BUILD=$3
WINE=(bash "$SRC/tests/windows/wine.sh" x86 "$BUILD/wine/prefix")
bash "$SRC/scripts/wine32.sh" check || exit 77
. "$SRC/tests/scripts/checks.sh"

# run SHIM: runs the probe with the shim on or off, with Wine's fault
# messages; sets STATUS and OUT. The probe ends in seconds; under qemu a
# Wine process now and then stays stuck with nothing running, so a run
# that has not ended within 2 minutes is ended, with its Wine server, and
# made again (up to 3 times).
run() {
  local attempt
  for attempt in 1 2 3; do
    OUT=$(PELLIXKIT_WINE32_SHIM=$1 WINEDEBUG=-all,err+seh timeout -k 10 120 "${WINE[@]}" \
      "$PROBE" 2>&1)
    STATUS=$?
    [ "$STATUS" = 124 ] || [ "$STATUS" = 137 ] || return 0
    echo "note: the probe (shim $1) did not end within 2 minutes; run again"
    "${WINE[@]}" wineserver -k >/dev/null 2>&1
  done
}

run on
[ "$STATUS" = 0 ] && grep -q '^handled' <<<"$OUT" ||
  fail "with the shim the probe ended with $STATUS: $OUT"
run off
if [ "$STATUS" = 0 ] && grep -q '^handled' <<<"$OUT"; then
  echo "note: this machine's qemu handles the faults without the shim too"
else
  echo "note: without the shim the probe ended with $STATUS: the shim is needed here"
fi
finish i386 Wine fault shim
