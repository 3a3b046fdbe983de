# checks.sh -- counting failed checks in the script tests (sourced, not run)
#
# fail MESSAGE records a failed check and goes on; finish WHAT ends the
# script: non-zero when any check failed.

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all $* checks passed"
}
