# pellixkit-install --uninstall from outside: for every release, with every
# library and with none, an install (and a repair) then an uninstall gives the
# folder back as it was, every file, folder and jar byte for byte; a file
# changed since the install is kept and named, a removed one is no error; a
# folder without a whole record is refused with nothing changed; a record
# naming places outside the folder, or a link, FIFO or hard link at a place
# it changes, never leads a write outside the folder.
# Usage: bash uninstall_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
SRC=$3
BUILD=$4
CLI=$5
TREE=$SRC/payload/demo
. "$(dirname "$0")/checks.sh"
work_folder

cli() { env -u DISPLAY timeout 60 "$CLI" "$@"; }

# kept_sample RELEASE DIR: a fresh sample Arduino folder, and its copy in DIR.before
kept_sample() {
  rm -rf "$2.before"
  sample "$1" "$2"
  cp -a "$2" "$2.before"
}

# same_tree A B WHAT: the same files, folders and links, with the same
# permission bits, and every file (jars included) byte for byte
same_tree() {
  cmp -s <(cd "$1" && find . -printf '%y %m %p\n' | sort) \
    <(cd "$2" && find . -printf '%y %m %p\n' | sort) ||
    fail "$3: other names or kinds: $(diff <(cd "$1" && find . -printf '%y %m %p\n' | sort) \
      <(cd "$2" && find . -printf '%y %m %p\n' | sort) | head -5 | tr '\n' ' ')"
  local file differing=
  while IFS= read -r -d '' file; do
    cmp -s "$1/$file" "$2/$file" || differing+=" $file"
  done < <(cd "$1" && find . -type f -print0)
  [ -z "$differing" ] || fail "$3: these differ:$(echo "$differing" | cut -c 1-300)"
}

# release_check DIR RELEASE WHAT: --verify finds the release (status 7:
# Pellixkit is not there)
release_check() {
  run_status 7 "$3: --verify" cli --dir="$1" --verify
  grep -q "Arduino $2 found" "$WORK/err" || fail "$3: the release check failed: $(head -3 "$WORK/err")"
}

# --- install then uninstall, and install, repair, uninstall ------------------
for release in 1.0.6 1.6.3 1.6.5-r5 1.6.6 1.6.7; do
  for libraries in all none; do
    what="$release $libraries"
    kept_sample "$release" "$WORK/a"
    run_status 0 "$what: install" cli --dir="$WORK/a" --libraries=$libraries --no-driver
    grep -qF -- "--uninstall" "$WORK/err" || fail "$what: the install does not say how to remove it"
    run_status 0 "$what: uninstall" cli --dir="$WORK/a" --uninstall
    grep -qF "Removed Pellixkit from \"$WORK/a/\"." "$WORK/err" || fail "$what: $(tail -2 "$WORK/err")"
    same_tree "$WORK/a.before" "$WORK/a" "$what: install, uninstall"
    release_check "$WORK/a" "$release" "$what: install, uninstall"

    run_status 0 "$what: install" cli --dir="$WORK/a" --libraries=$libraries --no-driver
    run_status 0 "$what: repair" cli --dir="$WORK/a" --libraries=all --no-driver
    run_status 0 "$what: uninstall after a repair" cli --dir="$WORK/a" --uninstall
    same_tree "$WORK/a.before" "$WORK/a" "$what: install, repair, uninstall"
    run_status 11 "$what: a second uninstall" cli --dir="$WORK/a" --uninstall
  done
done

# An older Pellixkit's files count as the folder's own: they come back.
kept_sample 1.6.7 "$WORK/old"
printf '1.20\n' >"$WORK/old/lib/pellixkit.txt"
mkdir -p "$WORK/old/hardware/pellix/avr"
printf 'boards of an older kit\n' >"$WORK/old/hardware/pellix/avr/boards.txt"
cp -a "$WORK/old/." "$WORK/old.before/"
run_status 0 "over an older Pellixkit: install" cli --dir="$WORK/old" --no-driver
run_status 0 "over an older Pellixkit: uninstall" cli --dir="$WORK/old" --uninstall --log="$WORK/old.log"
same_tree "$WORK/old.before" "$WORK/old" "over an older Pellixkit"
grep -q $'^result\t0\t' "$WORK/old.log" || fail "the uninstall's log has no result"

# A user's own folder, installed and removed by that user: the same.
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$WORK"
  kept_sample 1.6.7 "$WORK/own"
  chown -R nobody "$WORK/own" "$WORK/own.before"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env -u DISPLAY "$CLI" "$@"; }
  run_status 0 "a user's install" as_nobody --dir="$WORK/own" --no-driver
  [ "$(stat -c %U "$WORK/own/pellixkit-undo.zip")" = nobody ] || fail "the record is not the user's"
  run_status 0 "a user's uninstall" as_nobody --dir="$WORK/own" --uninstall
  same_tree "$WORK/own.before" "$WORK/own" "a user's install, uninstall"
else
  echo "SKIP: the user's install needs root to run as another user"
fi

# --- kept, missing -----------------------------------------------------------
kept_sample 1.6.7 "$WORK/k"
run_status 0 "install to change" cli --dir="$WORK/k" --no-driver
changed=examples/Pellix/Tutorial1/Blink/Blink.pde
removed=examples/01.Basics/Blink/Blink.ino
echo "// my change" >>"$WORK/k/$changed"
cp "$WORK/k/$changed" "$WORK/changed"
rm "$WORK/k/$removed"
run_status 0 "uninstall with a changed and a removed file" cli --dir="$WORK/k" --uninstall --log="$WORK/k.log"
grep -qF "Kept \"$changed\": it changed since the install wrote it." "$WORK/err" ||
  fail "the changed file is not named: $(cat "$WORK/err")"
grep -qF "$removed" "$WORK/err" && fail "the removed file is named"
grep -qF "kept	$changed" "$WORK/k.log" || fail "the log does not name the kept file"
cmp -s "$WORK/k/$changed" "$WORK/changed" || fail "the changed file did not stay as the user left it"
# Besides the kept file and the folders it keeps, the folder is as before.
rm "$WORK/k/$changed"
for folder in examples/Pellix/Tutorial1/Blink examples/Pellix/Tutorial1 examples/Pellix examples; do
  rmdir "$WORK/k/$folder" 2>/dev/null || true
done
same_tree "$WORK/k.before" "$WORK/k" "uninstall with a changed file"

# A file cut short is the user's once the install completed, but what a
# killed run left while it wrote it: an install (here a repair) killed in
# the middle leaves no marker, and the uninstall removes such a file too.
kept_sample 1.6.7 "$WORK/cut"
run_status 0 "install to cut" cli --dir="$WORK/cut" --no-driver
short=hardware/pellix/avr/boards.txt
truncate -s 10 "$WORK/cut/$short"
run_status 0 "uninstall with a file cut short" cli --dir="$WORK/cut" --uninstall
grep -qF "Kept \"$short\"" "$WORK/err" || fail "a completed install's file cut short was not kept"
kept_sample 1.6.7 "$WORK/cut"
run_status 0 "install to repair" cli --dir="$WORK/cut" --no-driver
mkfifo "$WORK/cut-go"
"$BUILD/tests/headless_install" --pause-after=examples/Pellix/Serial/EchoBoth/EchoBoth.pde \
  "$WORK/cut/" <"$WORK/cut-go" >"$WORK/cut.out" 2>&1 &
repair=$!
exec 7>"$WORK/cut-go"
for _ in $(seq 3000); do grep -qx paused "$WORK/cut.out" && break; sleep 0.01; done
grep -qx paused "$WORK/cut.out" || fail "the repair never paused: $(cat "$WORK/cut.out")"
kill -KILL "$repair"
wait "$repair" 2>/dev/null
exec 7>&-
[ ! -e "$WORK/cut/lib/pellixkit.txt" ] || fail "the killed repair left the marker"
truncate -s 10 "$WORK/cut/$short"
run_status 0 "uninstall after a killed repair" cli --dir="$WORK/cut" --uninstall
grep -q "Kept" "$WORK/err" && fail "after a killed repair a file was kept: $(cat "$WORK/err")"
same_tree "$WORK/cut.before" "$WORK/cut" "a killed repair, uninstall"

# --- refused with nothing changed --------------------------------------------
# refused STATUS DIR WHAT [GREP]: --uninstall ends with STATUS, changing nothing in DIR
refused() {
  cp -a "$2" "$WORK/unchanged"
  run_status "$1" "$3" cli --dir="$2" --uninstall
  [ -z "${4:-}" ] || grep -qF -- "$4" "$WORK/err" || fail "$3: $(cat "$WORK/err")"
  [ "$1" = 6 ] || grep -q "Nothing was changed" "$WORK/err" ||
    fail "$3 does not say that nothing was changed"
  same_tree "$WORK/unchanged" "$2" "$3"
  rm -rf "$WORK/unchanged"
}
kept_sample 1.6.7 "$WORK/r"
refused 11 "$WORK/r" "a folder never installed into" "holds no record of a Pellixkit install"
run_status 0 "install to refuse" cli --dir="$WORK/r" --no-driver
cp "$WORK/r/pellixkit-undo.zip" "$WORK/record.zip"
rm "$WORK/r/pellixkit-undo.zip"
refused 11 "$WORK/r" "an installed folder without its record" "holds no record"
head -c 2000 "$WORK/record.zip" >"$WORK/r/pellixkit-undo.zip"
refused 11 "$WORK/r" "a record cut short" "is not whole"

# forged LINE: the record with LINE added to its list, where the kit would write it
forged() {
  rm -rf "$WORK/forge"
  mkdir "$WORK/forge"
  (cd "$WORK/forge" && unzip -q "$WORK/record.zip" && rm -f "$WORK/r/pellixkit-undo.zip" &&
    sed -i "3i $1" record.txt && zip -qr -X "$WORK/r/pellixkit-undo.zip" .)
}
mkdir -p "$WORK/outside"
echo "outside" >"$WORK/outside/victim.txt"
cp -a "$WORK/outside" "$WORK/outside.before"
crc=$(python3 -c 'import zlib,sys; print(zlib.crc32(open(sys.argv[1],"rb").read()))' "$WORK/outside/victim.txt")
for name in "../outside/victim.txt" "$WORK/outside/victim.txt" "lib/../../outside/victim.txt" \
  'lib\\..\\..\\outside\\victim.txt' "lib//victim.txt" "lib/./victim.txt"; do
  forged "created\t7\t$crc\t$name"
  refused 11 "$WORK/r" "a record naming $name" "is not whole"
  forged "folder\t$name/"
  refused 11 "$WORK/r" "a record naming the folder $name/" "is not whole"
done
same_tree "$WORK/outside.before" "$WORK/outside" "forged records"
cp "$WORK/record.zip" "$WORK/r/pellixkit-undo.zip"

# A link where the record names a folder or a file: refused, never followed.
created=hardware/pellix/avr/boards.txt
mv "$WORK/r/hardware/pellix/avr" "$WORK/avr"
ln -s "$WORK/avr" "$WORK/r/hardware/pellix/avr"
refused 4 "$WORK/r" "a link in the way" "hardware/pellix/avr"
[ -e "$WORK/avr/boards.txt" ] || fail "the uninstall removed a file through a link"
rm "$WORK/r/hardware/pellix/avr"
mv "$WORK/avr" "$WORK/r/hardware/pellix/avr"
mv "$WORK/r/lib/pde.jar" "$WORK/pde.jar"
ln -s "$WORK/outside/victim.txt" "$WORK/r/lib/pde.jar"
refused 4 "$WORK/r" "a link at a jar it restores" "lib/pde.jar"
rm "$WORK/r/lib/pde.jar"
mkfifo "$WORK/r/lib/pde.jar"
refused 4 "$WORK/r" "a FIFO at a jar it restores" "lib/pde.jar"
rm "$WORK/r/lib/pde.jar"
mv "$WORK/pde.jar" "$WORK/r/lib/pde.jar"
mv "$WORK/r/$created" "$WORK/boards.txt"
mkfifo "$WORK/r/$created"
refused 4 "$WORK/r" "a FIFO at a file it removes" "$created"
rm "$WORK/r/$created"
mkdir "$WORK/r/$created"
refused 4 "$WORK/r" "a folder at a file it removes" "$created"
rmdir "$WORK/r/$created"
mv "$WORK/boards.txt" "$WORK/r/$created"
same_tree "$WORK/outside.before" "$WORK/outside" "links and FIFOs"

# Hard links: a name removed or restored leaves the file's other names as they were.
cp "$WORK/r/$created" "$WORK/outside/boards.txt"
ln -f "$WORK/outside/boards.txt" "$WORK/r/$created"
ln -f "$WORK/outside/victim.txt" "$WORK/r/lib/pde.jar"
cp -a "$WORK/outside" "$WORK/outside.linked"
run_status 0 "hard links at names it removes and restores" cli --dir="$WORK/r" --uninstall
same_tree "$WORK/outside.linked" "$WORK/outside" "hard links"
same_tree "$WORK/r.before" "$WORK/r" "hard links: the folder"

# Another installation holding the folder's lock: status 6, nothing changed.
kept_sample 1.6.7 "$WORK/busy"
run_status 0 "install to lock" cli --dir="$WORK/busy" --no-driver
mkfifo "$WORK/go"
"$BUILD/tests/headless_install" --pause-held "$WORK/busy/" <"$WORK/go" >"$WORK/first.out" 2>&1 &
first=$!
exec 8>"$WORK/go"
wait_locked "$WORK/busy/.pellixkit-install.lock" || fail "the installer never took the lock"
refused 6 "$WORK/busy" "an uninstall while an install runs" "Another installation"
echo go >&8
exec 8>&-
wait "$first" || fail "the paused installer failed: $(cat "$WORK/first.out")"

finish uninstall
