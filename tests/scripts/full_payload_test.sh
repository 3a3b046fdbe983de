# Checks that tools/make_full_payload.py gives a table of the shipped shape:
# the generator's own listing of the tree must have the entry count, the
# runs of indices, the landmark entries and the group counts of the shipped
# table, with exactly the requested content size, and the same bytes on
# every run.
# Usage: bash full_payload_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
GENERATOR=$2
SRC=$3
TOOL=$SRC/tools/make_full_payload.py
BYTES=1000000
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/checks.sh"

python3 "$TOOL" "$WORK/tree" --content-bytes "$BYTES" || {
  echo "FAIL: make_full_payload.py failed"
  exit 1
}
"$GENERATOR" list "$WORK/tree" >"$WORK/list" || {
  echo "FAIL: the generator refused the tree"
  exit 1
}
LIST=$WORK/list

# Entry count and content size.
read -r count bytes < <(awk -F'\t' '{ n++; s += $2 } END { print n, s }' "$LIST")
[ "$count" = 5395 ] || fail "$count entries, want 5395"
[ "$bytes" = "$BYTES" ] || fail "$bytes content bytes, want $BYTES"

# Every index of a run must match its pattern (extended regex on the name).
while read -r first last pattern; do
  bad=$(awk -F'\t' -v a="$first" -v b="$last" -v p="$pattern" \
    '$1 >= a && $1 <= b && $3 !~ p { print $1 " " $3; exit }' "$LIST")
  [ -z "$bad" ] || fail "run $first-$last: entry $bad does not match $pattern"
done <<'EOF'
0 5 ^(pellix|pellix_post_compile|pellix_reboot|pellix_restart|pellix_gateway|diskforge)\.exe$
6 1539 ^arm/
1540 1541 ^cdcacm\.(cat|inf)$
1542 1544 ^1\.(0\.6|6\.1|6\.3)/keywords\.txt$
1545 1973 ^(1\.0\.6|1\.6\.3|1\.6\.5-r5|1\.6\.6|1\.6\.7)/WINDOWS/
1974 2855 ^[0-9][^/]*/libraries/
2856 2903 ^[0-9][^/]*/examples/
2904 2936 ^examples/
2937 3129 ^cores/
3130 5351 ^libraries/
5352 5354 ^armlib/
5355 5358 ^(final|screenshot|pellix_icon|pellix_main)\.png$
5359 5393 ^[0-9][^/]*/
5394 5394 ^pellixkit\.txt$
EOF

inner=$(awk -F'\t' '$1 >= 5359 && $1 <= 5393 && $3 ~ /^[^\/]+\/(WINDOWS|libraries|examples)\//' "$LIST")
[ -z "$inner" ] || fail "5359-5393 holds a file of a version's subgroups: $inner"

# Landmarks at fixed indices.
while read -r index name; do
  got=$(awk -F'\t' -v i="$index" '$1 == i { print $3 }' "$LIST")
  [ "$got" = "$name" ] || fail "entry $index is '$got', want '$name'"
done <<'EOF'
1542 1.0.6/keywords.txt
1543 1.6.1/keywords.txt
1544 1.6.3/keywords.txt
1545 1.0.6/WINDOWS/directory_criteria.txt
5355 final.png
5394 pellixkit.txt
EOF

# Counts of names matching a pattern, over the whole table.
while read -r want pattern; do
  got=$(awk -F'\t' -v p="$pattern" '$3 ~ p { n++ } END { print n + 0 }' "$LIST")
  [ "$got" = "$want" ] || fail "$got entries match $pattern, want $want"
done <<'EOF'
394 -->
394 ^arm/.* --> arm/
2 ^1\.0\.6/keywords\.txt$
2 ^1\.6\.1/keywords\.txt$
2 ^1\.6\.3/keywords\.txt$
0 ^1\.6\.(5-r5|6|7)/keywords\.txt$
162 ^1\.6\.1/
0 ^1\.6\.1/WINDOWS/
147 ^1\.6\.7/libraries/
8 ^1\.0\.6/examples/
2136 ^libraries/[^/]+/
70 ^libraries/[^/]+\.txt$
16 ^libraries/[^/]+\.png$
5 /WINDOWS/directory_criteria\.txt$
5 /WINDOWS/locations\.txt$
118 ^1\.0\.6/WINDOWS/pde\.jar/.*\.class$
0 ^1\.0\.6/WINDOWS/arduino-core\.jar/
59 ^1\.6\.7/WINDOWS/pde\.jar/.*\.class$
5 ^1\.6\.7/WINDOWS/arduino-core\.jar/.*\.class$
EOF
libraries=$(awk -F'\t' '$3 ~ /^libraries\/[^\/]+\// { split($3, p, "/"); print p[2] }' "$LIST" |
  sort -u | wc -l)
[ "$libraries" = 72 ] || fail "$libraries optional libraries, want 72"
aliases_sized=$(awk -F'\t' '$3 ~ / --> / && $2 != 0' "$LIST" | wc -l)
[ "$aliases_sized" = 0 ] || fail "$aliases_sized aliases have content"

# The obsolete-file markers and the version marker.
markers=$(cd "$WORK/tree" && grep -rlF '// this file no longer used' cores | sort)
[ "$(echo $markers)" = "cores/pellix/Client.h cores/pellix/Server.h cores/pellix/Udp.h" ] ||
  fail "cores/ holds markers: $markers"
for name in $markers; do
  printf '// this file no longer used\n' | cmp -s - "$WORK/tree/$name" ||
    fail "$name is not exactly the 28-byte obsolete-file marker"
done
[ "$(cat "$WORK/tree/pellixkit.txt")" = 1.27 ] || fail "pellixkit.txt does not hold 1.27"

# Class files: no member that detection checks, and the jar copies are jars.
for criteria in "$WORK"/tree/*/WINDOWS/directory_criteria.txt; do
  windows=$(dirname "$criteria")
  while read -r member; do
    for jar in pde.jar arduino-core.jar; do
      [ ! -e "$windows/$jar/$member" ] || fail "${windows#"$WORK"/tree/}/$jar/$member shadows a checked member"
    done
  done < <(sed -n 's/^zipcksum:.* //p' "$criteria")
done
for copy in "$WORK"/tree/*/WINDOWS/*.jar.*; do
  unzip -tq "$copy" >/dev/null || fail "unzip -t fails on ${copy#"$WORK"/tree/}"
done

# Deterministic: a second tree of the same size is the same, links included.
python3 "$TOOL" "$WORK/again" --content-bytes "$BYTES" &&
  diff -r --no-dereference "$WORK/tree" "$WORK/again" >/dev/null ||
  fail "a second run gives a different tree"

# A size below the fixed content is refused, naming the least size.
out=$(python3 "$TOOL" "$WORK/small" --content-bytes 1000 2>&1) && fail "1000 bytes accepted"
[[ $out == *"at least"* ]] || fail "too small a size: '$out'"

finish full payload
