# The installer switches administrators type: the wizard with /VERYSILENT or
# /S installs without a window and without an X display, into the same files
# as pellixkit-install; a newer Pellixkit gives 3 as there; /SILENT shows a
# progress window; /? prints the usage. pellixkit-install takes the same
# spellings as aliases, in any case, and names what to use for other
# installers' switches.
# Usage: bash installer_switches_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
INSTALLER=$1
SRC=$3
CLI=$5
TREE=$SRC/payload/demo
. "$(dirname "$0")/checks.sh"
work_folder

headless() { env -u DISPLAY "$@"; }

# --- the wizard without pages: the same install as pellixkit-install ---------
sample 1.6.7 "$WORK/cli"
expect_status 0 headless "$CLI" --dir="$WORK/cli" --no-driver
for switch in /VERYSILENT /S /verysilent; do
  sample 1.6.7 "$WORK/wizard dir"
  expect_status 0 headless "$INSTALLER" "$switch" /DIR="$WORK/wizard dir" --no-driver \
    /LOG="$WORK/log"
  same_install "$WORK/cli" "$WORK/wizard dir" "$switch: the wizard beside pellixkit-install"
  grep -qx $'result\t0\tinstalled (and the driver installed, present, or skipped by request)' \
    "$WORK/log" || fail "$switch: /LOG= wrote no log with the result"
done
# NSIS's form: /D= last, the path unquoted with its spaces.
sample 1.6.7 "$WORK/wizard dir"
expect_status 0 headless "$INSTALLER" /S --no-driver /D="$WORK/wizard" dir
[ -e "$WORK/wizard dir/lib/pellixkit.txt" ] || fail "/D= with spaces: nothing installed"

sample 1.6.7 "$WORK/newer"
printf '1.28' >"$WORK/newer/lib/pellixkit.txt"
expect_status 3 headless "$INSTALLER" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /DIR="$WORK/newer"
grep -q "holds a newer Pellixkit" "$WORK/out" || fail "status 3 does not say why"
[ "$(cat "$WORK/newer/lib/pellixkit.txt")" = 1.28 ] || fail "the newer marker changed"

# /SILENT: a progress window on the display, the same exit status.
if [ -n "${DISPLAY:-}" ]; then
  sample 1.6.7 "$WORK/silent"
  expect_status 0 "$INSTALLER" /SILENT /DIR="$WORK/silent" --no-driver
  [ -e "$WORK/silent/lib/pellixkit.txt" ] || fail "/SILENT: nothing installed"
  expect_status 2 "$INSTALLER" /SILENT /SUPPRESSMSGBOXES /DIR="$WORK/tmp" --no-driver
else
  echo "SKIP: /SILENT needs an X display"
fi

# --- usage --------------------------------------------------------------------
for program in "$INSTALLER" "$CLI"; do
  for help in '/?' -h --help; do
    expect_status 0 headless "$program" "$help"
    grep -q '/VERYSILENT, /S ' "$WORK/out" || fail "$program $help: no usage"
  done
done
# table: argument, then the advice the usage error must carry
while IFS='|' read -r arg advice; do
  for program in "$INSTALLER" "$CLI"; do
    expect_status 1 headless "$program" "$arg"
    grep -qF "$advice" "$WORK/out" || fail "$program $arg: no \"$advice\": $(head -2 "$WORK/out")"
  done
done <<'CASES'
/qn|unknown option /qn: use /VERYSILENT instead
/passive|use /SILENT instead
/l*v|use /LOG=FILE instead
/Frobnicate|the options are listed by --help (or /?)
/DIR|option /DIR needs a value: /DIR=VALUE
CASES
expect_status 1 headless "$CLI" folder
grep -qF "options start with -- or /" "$WORK/out" || fail "an argument: no advice"

# --- pellixkit-install: the Windows spellings as aliases ----------------------
sample 1.0.6 "$WORK/alias"
expect_status 0 headless "$CLI" /dir="$WORK/alias" /Log="$WORK/alias.log" /SILENT --no-driver
[ -e "$WORK/alias/lib/pellixkit.txt" ] || fail "/dir=: nothing installed"
grep -q '^release	1.0.6$' "$WORK/alias.log" || fail "/Log=: no log"
finish installer switches
