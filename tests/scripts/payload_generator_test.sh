#!/usr/bin/env bash
# payload_generator_test.sh -- pellixkit-payload on small trees made here: the
# table order, aliases and copies, the refusals, and a generated table that
# compiles and hands back every file's bytes.
#
# Called as: bash payload_generator_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -uo pipefail
generator=$2
source_dir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

# The tree lives below a folder whose name needs escaping in every output:
# space, double quote, backslash and '#'.
tree="$work/tree \"q\" \\ #x"

put() { # put NAME CONTENT: a file of the tree
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s' "$2" >"$tree/$1"
}

make_tree() {
  put pellixkit.txt "1.27"
  put pellix.exe "tool"
  put diskforge.exe "disk forge"
  put pellix_reboot.exe "reboot"
  put pellix.app/Contents/Info.plist "<plist/>"
  put arm/bin/gcc "compiler bytes"
  put arm/lib/libc.a "archive"
  ln -s gcc "$tree/arm/bin/cc"
  ln -s cc "$tree/arm/bin/c++" # a chain: ends at gcc
  put arm-none-eabi/bin/as "assembler"
  ln -s ../../arm/bin/gcc "$tree/arm-none-eabi/bin/gcc"
  put avrpellix/bin/avr "avr"
  printf 'outside the tree' >"$work/outside.bin"
  ln -s "$work/outside.bin" "$tree/arm/outside" # target outside: a copy
  put cdcacm.inf "inf"
  put cdcacm.cat "cat"
  put 1.6.1/keywords.txt "kw 161"
  put 1.6/keywords.txt "kw 16"
  put 1.0.6/keywords.txt "kw 106"
  put 1.0.6/boards.txt "boards"
  put 1.0.6/notes/build.txt "notes"
  put 1.6.1/WINDOWS/directory_criteria.txt "criteria 161"
  put 1.0.6/WINDOWS/locations.txt "locations 106"
  put 1.0.6/WINDOWS/pde.jar/Base.class "class"
  put 1.6/libraries/Wire/Wire.h "wire"
  put 1.0.6/examples/Blink/Blink.ino "blink"
  put examples/Basic/Basic.ino "basic"
  put cores/pellix/main.cpp "main"
  put cores/empty.h ""
  put libraries/Servo/Servo.h "servo"
  put libraries/Servo.txt "servo text"
  ln -s ../README.txt "$tree/libraries/readme.h" # outside the alias folders: a copy
  put armlib/libm.a "libm"
  put README.txt "read me"
  put 'odd "name" ?.txt' "odd"
  put "caf$(printf '\303\251').txt" "utf-8"
  put screenshot.png "png 1"
  put final.png "png 2"
}

# Index and name of every entry, in the order the table must have.
expected_order() {
  cat <<EOF
diskforge.exe
pellix.app/Contents/Info.plist
pellix.exe
pellix_reboot.exe
arm-none-eabi/bin/as
arm/bin/gcc
arm/lib/libc.a
arm/outside
avrpellix/bin/avr
arm-none-eabi/bin/gcc --> arm/bin/gcc
arm/bin/c++ --> arm/bin/gcc
arm/bin/cc --> arm/bin/gcc
cdcacm.cat
cdcacm.inf
1.0.6/keywords.txt
1.6/keywords.txt
1.6.1/keywords.txt
1.0.6/WINDOWS/locations.txt
1.0.6/WINDOWS/pde.jar/Base.class
1.6.1/WINDOWS/directory_criteria.txt
1.6/libraries/Wire/Wire.h
1.0.6/examples/Blink/Blink.ino
examples/Basic/Basic.ino
cores/empty.h
cores/pellix/main.cpp
libraries/Servo.txt
libraries/Servo/Servo.h
libraries/readme.h
armlib/libm.a
README.txt
caf$(printf '\303\251').txt
odd "name" ?.txt
final.png
screenshot.png
1.0.6/boards.txt
1.0.6/keywords.txt
1.0.6/notes/build.txt
1.6/keywords.txt
1.6.1/keywords.txt
pellixkit.txt
EOF
}

# --- order, aliases, copies and the list format -----------------------------
make_tree
if ! "$generator" list "$tree" >"$work/list" 2>"$work/list.err"; then
  fail "list of the fixture tree: $(cat "$work/list.err")"
fi
expected_order | awk '{ printf "%d\t%s\n", NR - 1, $0 }' >"$work/expected"
cut -f1,3 "$work/list" >"$work/got"
diff -u "$work/expected" "$work/got" || fail "table order differs (see diff above)"

# Every size is the byte count of what the name holds (links followed); an
# alias carries no bytes of its own.
while IFS=$'\t' read -r index size name; do
  case $name in
  *' --> '*) want=0 ;;
  *) want=$(wc -c <"$tree/$name") ;;
  esac
  [ "$size" = "$want" ] || fail "list row $index ($name): size $size, file has $want"
done <"$work/list"

# --- a generated table compiles and hands back each file ---------------------
out="$work/out"
for level in 0 23 x; do
  "$generator" generate "$tree" "$work/out-$level" "$level" 2>"$work/gen.err" &&
    fail "generate at level $level did not fail"
  grep -qF "is not a Zstandard level" "$work/gen.err" ||
    fail "generate at level $level says: $(cat "$work/gen.err")"
done
if ! "$generator" generate "$tree" "$out" 2>"$work/gen.err"; then
  fail "generate of the fixture tree: $(cat "$work/gen.err")"
fi
cat >"$work/dump.cc" <<'EOF'
// Writes entry i's bytes, as the table gives them, to DIR/i.
#include <stdio.h>

#include "payload/payload.h"

extern const int payload_entry_count;

int main(int argc, char **argv) {
  if (argc != 2 || payload_open() != payload_entry_count)
    return 1;
  for (int i = 0; i < payload.count; i++) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%d", argv[1], i);
    FILE *file = fopen(path, "wb");
    if (payload_wait(i) != 0 || !file ||
        fwrite(payload.data[i], 1, payload.sizes[i], file) != payload.sizes[i])
      return 1;
    fclose(file);
  }
  return 0;
}
EOF
# --fatal-warnings: the content object must not ask for an executable stack.
if ! c++ -std=c++17 -Wall -Wextra -Werror -I"$source_dir" -o "$work/dump" "$work/dump.cc" \
  -DPELLIXKIT_UNPACK_THREAD=1 "$source_dir/payload/payload.cc" \
  "$source_dir/payload/payload_check.cc" "$source_dir/payload/payload_unpack.cc" \
  "$source_dir/payload/unpack_ring.cc" \
  "$source_dir/install/last_error.cc" "$source_dir/core/installer_state.cc" "$out/payload_table.cc" "$out/payload_content.S" \
  -lzstd -lz -pthread -Wl,--fatal-warnings 2>"$work/cc.err"; then
  fail "the generated table does not build: $(cat "$work/cc.err")"
fi
mkdir "$work/dump.d"
"$work/dump" "$work/dump.d" || fail "the dump program failed"
while IFS=$'\t' read -r index size name; do
  case $name in
  *' --> '*) want=/dev/null ;;
  *) want="$tree/$name" ;;
  esac
  cmp -s "$want" "$work/dump.d/$index" || fail "entry $index ($name): bytes differ from $want"
done <"$work/list"

c++ -c -o "$work/content.o" "$out/payload_content.S"
readelf -SW "$work/content.o" | grep -F '.rodata.payload_content' | grep -qv 'W' ||
  fail "the content block is not in a read-only section"

# make itself reads payload.d: the outputs are up to date after a run, and
# out of date once a file changes (in the folder whose name needs escaping),
# a file is added (its folder changes), or a copied link's outside target
# changes. Times are set explicitly so that no two stamps can tie.
printf 'include %s/payload.d\n%s/payload_table.cc:\n\t@true\n' "$out" "$out" >"$work/deps.mk"
make_status() {
  make -q -f "$work/deps.mk" "$out/payload_table.cc" >/dev/null 2>&1
  echo $?
}
change_file() { printf 'more' >>"$tree/1.0.6/notes/build.txt"; }
add_file() { put 1.0.6/notes/new.txt "new"; }
change_outside() { printf 'more' >>"$work/outside.bin"; }
for change in change_file add_file change_outside; do
  find "$tree" "$work/outside.bin" -exec touch -d '-2 hours' {} +
  touch -d '-1 hour' "$out/payload_table.cc"
  [ "$(make_status)" = 0 ] || fail "payload.d ($change): outputs not up to date before the change"
  $change
  [ "$(make_status)" = 1 ] || fail "payload.d ($change): outputs not out of date after the change"
done
rm -rf "$tree" && make_tree

# --- the largest size an entry can hold is accepted ----------------------------
truncate -s 4294967295 "$tree/largest.bin"
"$generator" list "$tree" 2>/dev/null | awk -F'\t' '$3 == "largest.bin" && $2 == 4294967295' | grep -q . ||
  fail "a file of 4 GiB - 1 bytes is not listed with its size"
rm -f "$tree/largest.bin"

# --- refusals: each row breaks the tree one way -------------------------------
refuse_backslash() { put 'a\b' x; }
refuse_tab() { put "$(printf 'a\tb')" x; }
refuse_line_feed() { put "$(printf 'dir\nx')/f" x; }
refuse_separator() { put 'a --> b' x; }
refuse_alias_later() { ln -s ../cores/pellix/main.cpp "$tree/arm/main.cpp"; }
refuse_folder_link() { ln -s ../cores "$tree/libraries/cores"; }
refuse_dangling() { ln -s missing "$tree/arm/bin/gone"; }
refuse_loop() { ln -s loop "$tree/loop"; }
refuse_fifo() { mkfifo "$tree/pipe"; }
refuse_too_big() { truncate -s 4294967296 "$tree/big.bin"; }
refuse_no_marker() { rm "$tree/pellixkit.txt"; }
refuse_marker_folder() { rm "$tree/pellixkit.txt" && put pellixkit.txt/x x; }
refuse_empty_tree() { rm -rf "$tree" && mkdir "$tree"; }

refusals=(
  'refuse_backslash|refused "a\b": the name contains a backslash'
  'refuse_tab|refused "a\011b": the name contains a control character'
  'refuse_line_feed|refused "dir\012x": the name contains a control character'
  'refuse_separator|refused "a --> b": the name contains " --> ", which marks alias entries'
  'refuse_alias_later|refused "arm/main.cpp --> cores/pellix/main.cpp": its target "cores/pellix/main.cpp" does not come before it in the table'
  'refuse_folder_link|refused "libraries/cores": the symbolic link leads to a folder'
  'refuse_dangling|refused "arm/bin/gone": the symbolic link leads nowhere (No such file or directory)'
  'refuse_loop|refused "loop": the symbolic link leads nowhere (Too many levels of symbolic links)'
  'refuse_fifo|refused "pipe": not a regular file, folder or symbolic link'
  'refuse_too_big|refused "big.bin": 4294967296 bytes, more than an entry can hold (4 GiB - 1)'
  'refuse_no_marker|refused the tree: the version marker "pellixkit.txt" is missing'
  'refuse_marker_folder|refused the tree: the version marker "pellixkit.txt" is missing'
  'refuse_empty_tree|refused the tree: the version marker "pellixkit.txt" is missing'
)

# A refused generate must leave the outputs of the last good run alone.
cp -r "$out" "$work/good"
for row in "${refusals[@]}"; do
  breaker=${row%%|*}
  message=${row#*|}
  rm -rf "$tree"
  make_tree
  $breaker
  for command in list generate; do
    if [ $command = list ]; then
      "$generator" list "$tree" >/dev/null 2>"$work/err"
    else
      "$generator" generate "$tree" "$out" 2>"$work/err"
    fi
    status=$?
    [ $status -eq 1 ] || fail "$breaker: $command exited $status, not 1"
    grep -qF "pellixkit-payload: $message" "$work/err" ||
      fail "$breaker: $command said '$(cat "$work/err")', not '$message'"
  done
  diff -r "$work/good" "$out" >/dev/null || fail "$breaker: a refused generate changed $out"
done

finish payload generator
