# The i386 Wine's fault shim is needed and works: fault_probe.exe takes two
# access violations and handles them. With the shim it ends as on Windows,
# with 0 and "handled"; without it qemu's trap number of -1 makes Wine take
# the fault for something else, and the program ends on an unhandled
# exception.
# Usage: bash wine32_fault_shim_test.sh FAULT_PROBE_EXE SOURCE_DIR BUILD_DIR
set -u
PROBE=$1
SRC=$2
BUILD=$3
WINE=(bash "$SRC/tests/windows/wine.sh" x86 "$BUILD/wine/prefix")
bash "$SRC/scripts/wine32.sh" check || exit 77
. "$SRC/tests/scripts/checks.sh"

# run SHIM: runs the probe with the shim on or off, with Wine's fault
# messages; sets STATUS and OUT
run() {
  OUT=$(PELLIXKIT_WINE32_SHIM=$1 WINEDEBUG=-all,err+seh "${WINE[@]}" "$PROBE" 2>&1)
  STATUS=$?
}

run on
[ "$STATUS" = 0 ] && grep -q '^handled' <<<"$OUT" ||
  fail "with the shim the probe ended with $STATUS: $OUT"
run off
# Wine ends a program on an unhandled exception with the low byte of its
# code: 0x1d of STATUS_ILLEGAL_INSTRUCTION, what a fault of trap -1 becomes.
[ "$STATUS" = 29 ] && grep -q 'unexpected trap -1' <<<"$OUT" && ! grep -q '^handled' <<<"$OUT" ||
  fail "without the shim the probe ended with $STATUS (\"$OUT\"), want 29 after an unexpected trap -1: is the shim still needed?"
finish i386 Wine fault shim
