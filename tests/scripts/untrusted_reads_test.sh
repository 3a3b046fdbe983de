# What root's pellixkit-install reads in a folder an unprivileged user owns:
# the release check and --verify open no link, FIFO or device there, say so,
# and never wait; no byte of a root-only file reaches the output or the log.
# Usage: bash untrusted_reads_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
SRC=$3
CLI=$5
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/checks.sh"
chmod 755 "$WORK"
mkdir -p "$WORK/windows/inf"
export PELLIXKIT_SIMULATED_WINDOWS=$WORK/windows

cli() { timeout 60 env -u DISPLAY "$CLI" "$@"; }
# as_owner COMMAND...: runs it as the folder's owner, the unprivileged user
as_owner() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# owned_sample DIR: a fresh sample Arduino 1.6.7 that the unprivileged user owns
owned_sample() {
  rm -rf "$1"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$1" >/dev/null || fail "make_sample_arduino failed"
  chown -R nobody:nogroup "$1"
}

# Root's own files: a release number, and a jar that would pass the check.
printf '9.8.7\n' >"$WORK/roots-version"
owned_sample "$WORK/model"
cp "$WORK/model/lib/pde.jar" "$WORK/roots-jar"
printf 'roots-secret-member' >"$WORK/secret.txt"
(cd "$WORK" && zip -q roots-jar secret.txt)
chmod 600 "$WORK/roots-version" "$WORK/roots-jar"

# --- the release check ------------------------------------------------------
# The name the check reads, what the owner puts there, and the refusal.
link_refusal='is a link.  The installer does not follow links inside the Arduino folder.'
special_refusal='is a FIFO, device or socket.  The installer writes only into plain files.'
while IFS='|' read -r name what refusal; do
  owned_sample "$WORK/arduino"
  rm -f "$WORK/arduino/$name"
  case $what in
  link-version) as_owner ln -s "$WORK/roots-version" "$WORK/arduino/$name" ;;
  link-jar) as_owner ln -s "$WORK/roots-jar" "$WORK/arduino/$name" ;;
  link-tty) as_owner ln -s /dev/tty "$WORK/arduino/$name" ;;
  fifo) as_owner mkfifo "$WORK/arduino/$name" ;;
  device) mknod "$WORK/arduino/$name" c 1 3 2>/dev/null || continue ;;
  esac
  rm -f "$WORK/log"
  run_status 2 "$name as a $what" cli --dir="$WORK/arduino" --no-driver --log="$WORK/log"
  grep -qF "\"$name\" $refusal" "$WORK/err" || fail "$name as a $what: no refusal naming it: $(head -c 600 "$WORK/err")"
  grep -qF "\"$name\" $refusal" "$WORK/log" || fail "$name as a $what: the log has no refusal"
  if grep -qF -e 9.8.7 -e roots-secret "$WORK/out" "$WORK/err" "$WORK/log"; then
    fail "$name as a $what: the root file's bytes were shown"
  fi
done <<EOF
lib/version.txt|link-version|$link_refusal
lib/version.txt|link-tty|$link_refusal
lib/version.txt|fifo|$special_refusal
lib/version.txt|device|$special_refusal
lib/pde.jar|link-jar|$link_refusal
lib/pde.jar|fifo|$special_refusal
EOF
# A folder on the way that is a link is refused the same way.
owned_sample "$WORK/arduino"
mkdir -p "$WORK/roots-lib"
cp -a "$WORK/arduino/lib/." "$WORK/roots-lib/"
rm -rf "$WORK/arduino/lib"
as_owner ln -s "$WORK/roots-lib" "$WORK/arduino/lib"
run_status 2 "lib as a link" cli --dir="$WORK/arduino" --no-driver
grep -qF "\"lib\" $link_refusal" "$WORK/err" || fail "lib as a link: no refusal naming it: $(head -c 600 "$WORK/err")"

# --- --verify -----------------------------------------------------------------
owned_sample "$WORK/installed"
run_status 0 "an install to verify" cli --dir="$WORK/installed" --no-driver
chown -R nobody:nogroup "$WORK/installed"
boards=hardware/pellix/avr/boards.txt
platform=hardware/pellix/avr/platform.txt
rm -f "$WORK/installed/$boards" "$WORK/installed/$platform"
as_owner mkfifo "$WORK/installed/$boards"
as_owner ln -s "$WORK/roots-version" "$WORK/installed/$platform"
run_status 7 "--verify with a FIFO and a link" cli --dir="$WORK/installed" --verify
printf 'link\t%s\nnot-a-file\t%s\n' "$platform" "$boards" | cmp -s - <(sort "$WORK/out") ||
  fail "--verify with a FIFO and a link lists: $(cat "$WORK/out")"
grep -qF 9.8.7 "$WORK/out" "$WORK/err" && fail "--verify showed the root file's bytes"

# --- the home's user-dirs -------------------------------------------------------
# Without --dir the folder search reads ~/.config/user-dirs.dirs: a FIFO there
# is no plain file and is not waited on, whoever runs the program.
mkdir -p "$WORK/home/.config"
mkfifo "$WORK/home/.config/user-dirs.dirs"
chown -R nobody:nogroup "$WORK/home"
for runner in root nobody; do
  run=()
  [ "$runner" = nobody ] && run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  timeout 60 "${run[@]}" env -u DISPLAY HOME="$WORK/home" "$CLI" --verify >"$WORK/out" 2>"$WORK/err"
  [ $? != 124 ] || fail "a FIFO at user-dirs.dirs: the run as $runner waited on it"
done

finish "untrusted reads"
