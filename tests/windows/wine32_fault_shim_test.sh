# The i386 Wine's fault shim works: fault_probe.exe takes two access
# violations and handles them, and with the shim it ends as on Windows, with
# 0 and "handled". Without the shim the result depends on the machine's
# qemu: one that leaves the trap number at -1 makes Wine take the fault for
# something else and end the program, a newer one handles it. That run is
# reported, not judged: the shim is kept for the older qemu and changes
# nothing where the trap number is right.
# Programs (harness.sh): PROBE, fault_probe.exe; 32-bit only.
set -u
. "$(dirname "$0")/harness.sh"
wine_test "$@"

# run SHIM: runs the probe with the shim on or off, with Wine's fault
# messages; sets STATUS and OUT. The probe ends in seconds: a run stuck
# for 2 minutes runs again (harness.sh).
run() {
  run_again_if_stuck 120 "$WORK/probe" '' env PELLIXKIT_WINE32_SHIM="$1" WINEDEBUG=-all,err+seh \
    "${WINE[@]}" "$PROBE"
  OUT=$(cat "$WORK/probe")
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
