# checks.sh -- counting failed checks in the script tests (sourced, not run)
#
# fail MESSAGE records a failed check and goes on; finish WHAT ends the
# script: non-zero when any check failed. The scripts keep their files in
# $WORK.

failures=0

# work_folder: WORK, a new folder that goes at exit, with the wizard
# start_installer started (INSTALLER_PID) if it still runs; TMPDIR and a
# simulated Windows system (PELLIXKIT_SIMULATED_WINDOWS) in it. Called
# before installer_gui.sh is sourced, which keeps its tree file in WORK.
work_folder() {
  WORK=$(mktemp -d)
  INSTALLER_PID=
  trap '[ -n "${INSTALLER_PID:-}" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
  mkdir -p "$WORK/windows/inf" "$WORK/tmp"
  export PELLIXKIT_SIMULATED_WINDOWS=$WORK/windows TMPDIR=$WORK/tmp
}

# sample RELEASE DIR: a fresh sample Arduino folder of the tree $TREE
sample() {
  rm -rf "$2"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$1" "$2" >/dev/null ||
    fail "make_sample_arduino $1 failed"
}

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

# expect_status WANT COMMAND [ARGS...]: runs COMMAND, its output in
# $WORK/out, and records a failure unless it ends with status WANT.
expect_status() {
  local want=$1 got
  shift
  "$@" >"$WORK/out" 2>&1
  got=$?
  [ "$got" = "$want" ] || fail "$* ended with $got, want $want: $(tail -n 3 "$WORK/out")"
}

# is_locked PATH: whether a process holds a lock on PATH (a file or a
# folder), read from /proc/locks: taking the lock to test it would refuse
# an installer that tries at that moment.
is_locked() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) &&
    awk -v i="$inode" '{ n = split($6, p, ":") } p[n] == i { found = 1 } END { exit !found }' \
      /proc/locks
}

# wait_locked PATH [SECONDS]: waits (default 30 s) until is_locked PATH.
# @returns 1 if no lock came in time
wait_locked() {
  local _
  for _ in $(seq $((${2:-30} * 100))); do
    is_locked "$1" && return 0
    sleep 0.01
  done
  return 1
}

# run_status WANT WHAT COMMAND...: runs it (standard output in $WORK/out,
# standard error in $WORK/err) and checks its exit status
run_status() {
  local want=$1 what=$2 got
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err"
  got=$?
  [ "$got" = "$want" ] || fail "$what: exit status $got, want $want; stderr: $(head -c 600 "$WORK/err")"
}

# same_install A B WHAT: the two folders hold the same files with the same
# bytes, and their jars the same members with the same bytes (a jar's own
# bytes hold the time its members were written, so they are not compared).
# Needs $WORK.
same_install() {
  diff -rq -x '*.jar' "$1" "$2" >"$WORK/diff" || fail "$3: files differ: $(head -5 "$WORK/diff")"
  local jar member
  while IFS= read -r jar; do
    cmp -s <(unzip -Z1 "$1/$jar" | sort) <(unzip -Z1 "$2/$jar" | sort) ||
      fail "$3: $jar holds other members"
    while IFS= read -r member; do
      cmp -s <(unzip -p "$1/$jar" "$member") <(unzip -p "$2/$jar" "$member") ||
        fail "$3: $jar member $member differs"
    done < <(unzip -Z1 "$1/$jar")
  done < <(cd "$1" && find . -name '*.jar' | sed 's|^\./||')
}
