#!/usr/bin/env bash
# payload_build.sh -- how long embedding a full-size payload takes, next to copying it.
#
# Builds a synthetic tree that gives a table of the shipped size (5395
# entries, 273,736,103 bytes, some of them aliases), then times `cp -r` of
# the tree and pellixkit-payload generate + compile + link of a tiny program
# around the table, with wall time and peak memory of each.
#
# Usage: bench/payload_build.sh GENERATOR [WORK_DIR]
#   GENERATOR  the built pellixkit-payload
#   WORK_DIR   where the tree and outputs go (a fresh temporary folder if omitted)
set -euo pipefail
generator=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
  trap 'rm -rf "$work/tree" "$work/copy" "$work/out"' EXIT
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

entries=5395
bytes=273736103
aliases=12

# One marker, $aliases aliases, and regular files sharing the remaining
# bytes unevenly (a few large tool binaries, many small sources).
python3 - "$work/tree" "$entries" "$bytes" "$aliases" <<'EOF'
import os, random, sys
root, entries, total, aliases = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(1)
marker = b"1.27"
files = entries - 1 - aliases
weights = [rng.lognormvariate(0, 1.5) for _ in range(files)]
budget = total - len(marker)
sizes = [int(budget * w / sum(weights)) for w in weights]
sizes[0] += budget - sum(sizes)
folders = ["arm/bin", "arm/lib/gcc", "arm/arm-none-eabi/include", "cores/pellix3",
           "libraries/Servo/src", "libraries/Wire/utility", "1.6.7/WINDOWS/pde.jar",
           "1.6.7/libraries/Keyboard", "examples/Basics", "armlib"]
block = os.urandom(1 << 20)
for i, size in enumerate(sizes):
    folder = os.path.join(root, folders[i % len(folders)], "part%d" % (i // 200))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%05d.bin" % i), "wb") as out:
        while size:
            chunk = block[: min(size, len(block))]
            out.write(chunk)
            size -= len(chunk)
# Aliases point at files already in arm/bin (index 0 is always there).
for i in range(aliases):
    os.symlink("part0/file%05d.bin" % (i * len(folders)), os.path.join(root, "arm/bin/alias%02d" % i))
with open(os.path.join(root, "pellixkit.txt"), "wb") as out:
    out.write(marker)
EOF

"$generator" list "$work/tree" >"$work/list"
read -r got_entries got_bytes got_aliases < <(awk -F'\t' \
  '{ n++; s += $2; if ($3 ~ / --> /) a++ } END { print n, s, a }' "$work/list")
echo "tree: $got_entries entries, $got_bytes bytes, $got_aliases aliases"
[ "$got_entries" = "$entries" ] && [ "$got_bytes" = "$bytes" ] || {
  echo "the synthetic tree does not give the shipped table size" >&2
  exit 1
}

cat >"$work/main.cc" <<'EOF'
#include <stdio.h>

#include "payload/payload.h"

int main(void) {
  int count = payload_open();
  printf("%d entries, %llu packed bytes\n", count, (unsigned long long)payload.packed->size);
  return 0;
}
EOF

generate() { "$generator" generate "$work/tree" "$work/out"; }
compile_table() {
  c++ -O2 -c -I"$top" -o "$work/out/payload_table.o" "$work/out/payload_table.cc"
}
assemble_content() { c++ -c -o "$work/out/payload_content.o" "$work/out/payload_content.S"; }
link_program() {
  c++ -O2 -I"$top" -DPELLIXKIT_UNPACK_THREAD=1 -o "$work/out/program" "$work/main.cc" \
    "$top"/payload/{payload,payload_check,payload_unpack,unpack_ring}.cc \
    "$top/install/last_error.cc" "$top/core/installer_state.cc" \
    "$work/out/payload_table.o" "$work/out/payload_content.o" -lzstd -lz -pthread
}
embed() { generate && compile_table && assemble_content && link_program; }
export -f generate compile_table assemble_content link_program embed
export generator work top

measure() { # measure LABEL COMMAND...: one row of wall seconds and peak memory
  local label=$1
  shift
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  local wall peak
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-34s %12s %14s\n' "$label" "$wall" "$((peak / 1024)) MiB"
}

sync
printf '%-34s %12s %14s\n' "step" "wall (m:ss)" "peak memory"
measure "cp -r of the tree" cp -r "$work/tree" "$work/copy"
measure "generate + compile + link" bash -c embed
rm -rf "$work/out"
for step in generate compile_table assemble_content link_program; do
  measure "  $step" bash -c $step
done
echo "program: $("$work/out/program")"
echo "object size: $(stat -c %s "$work/out/payload_content.o") bytes," \
  "program size: $(stat -c %s "$work/out/program") bytes"
