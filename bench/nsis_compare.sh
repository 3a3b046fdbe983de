#!/usr/bin/env bash
# nsis_compare.sh -- the 64-bit programs with their payload compressed, beside
# the same programs uncompressed and an NSIS installer of the same tree.
#
# Builds a tree of the shipped shape and size with real content: the files
# of Debian's ARM tool-chain packages (gcc-arm-none-eabi,
# binutils-arm-none-eabi, libnewlib-arm-none-eabi, fetched with
# `apt-get download` and unpacked with `dpkg-deb -x`, nothing installed)
# poured into the stand-in files of tools/make_full_payload.py
# (bench/realistic_tree.py). Around it: this checkout's 64-bit wizard and
# pellixkit-install.exe (compressed), the same programs of the commit
# before the payload was compressed (uncompressed; BEFORE=COMMIT names
# another), and an NSIS 3 installer (makensis, SetCompressor /SOLID lzma,
# Target amd64-unicode) of the tree. Prints the programs' sizes, what
# generating the payload costs on 2 cores (taskset -c 0,1) at level 19 and
# at level 3, and then, per release, three rounds into a fresh sample
# Arduino with real-size jars in the Wine prefix: each round runs both
# pellixkit-install.exe (--no-driver) and the NSIS installer's silent
# install (/S /D=C:\nsis), one after the other, so that each ratio compares
# runs made in the same conditions; wall times and peak resident memory
# (GNU time's %M) are medians of the three. The same for the Linux
# pellixkit-install of both commits, beside `cp -a` of the tree.
#
# Usage: bench/nsis_compare.sh [WORK_DIR]
#   WORK_DIR  downloads, trees, builds, prefix (kept; what is there is
#             reused); a temporary folder, removed after, if omitted
# Needs Wine (/usr/lib/wine/wine64), makensis (Debian's nsis), network access
# for apt-get download, and the third-party source archives (as for
# scripts/build-windows.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/full_size.sh"
bench_work "$@"
third_party=${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}
runs=3
releases="1.6.7 1.0.6"
before=${BEFORE:-$(git -C "$top" log -1 --format=%H --diff-filter=A -- payload/payload_unpack.cc)^}

# --- the realistic tree ------------------------------------------------------
if [ ! -e "$work/tree/pellixkit.txt" ]; then
  mkdir -p "$work/debs"
  (cd "$work/debs" &&
    apt-get download gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi >/dev/null)
  rm -rf "$work/toolchain" "$work/tree.tmp"
  for deb in "$work"/debs/*.deb; do dpkg-deb -x "$deb" "$work/toolchain"; done
  python3 "$top/tools/make_full_payload.py" "$work/tree.tmp" --content-bytes "$bytes" >/dev/null
  python3 "$top/bench/realistic_tree.py" "$work/tree.tmp" "$work/toolchain"
  mv "$work/tree.tmp" "$work/tree"
fi

# --- the programs ------------------------------------------------------------
# build SOURCE NAME: the Linux generator and pellixkit-install, then the
# 64-bit Windows programs of the checkout SOURCE around the tree, in
# $work/NAME-linux and $work/NAME-x64
build() {
  local src=$1 name=$2
  cmake -S "$src" -B "$work/$name-linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLIXKIT_THIRD_PARTY="$third_party" -DPELLIXKIT_PAYLOAD_DIR="$work/tree" >/dev/null
  cmake --build "$work/$name-linux" -j"$(nproc)" --target pellixkit-payload pellixkit-install \
    >/dev/null
  "$src/scripts/deps.sh" x64 "$work/$name-deps" "$third_party" >/dev/null
  cmake -S "$src" -B "$work/$name-x64" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-x64.cmake" \
    -DPELLIXKIT_WINDOWS_DEPS="$work/$name-deps/deps-x64" \
    -DPELLIXKIT_PAYLOAD_GENERATOR="$work/$name-linux/payload/pellixkit-payload" \
    -DPELLIXKIT_PAYLOAD_DIR="$work/tree" >/dev/null
  cmake --build "$work/$name-x64" -j"$(nproc)" --target pellixkit-installer pellixkit-install \
    >/dev/null
}
build "$top" packed
if [ ! -d "$work/plain-src" ]; then
  mkdir -p "$work/plain-src"
  git -C "$top" archive "$before" | tar -x -C "$work/plain-src"
fi
build "$work/plain-src" plain

nsis=$work/nsis
mkdir -p "$nsis"
cat >"$nsis/tree.nsi" <<NSI
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
Name "Pellixkit 1.27"
OutFile "$nsis/nsis-installer.exe"
InstallDir "C:\\nsis"
RequestExecutionLevel user
Page directory
Page instfiles
Section
  SetOutPath "\$INSTDIR"
  File /r "$work/tree/*"
SectionEnd
NSI
# The NSIS installer of a tree that was there before is reused.
[ -f "$nsis/nsis-installer.exe" ] ||
  /usr/bin/time -f '%e %M' -o "$nsis/time" makensis -V1 "$nsis/tree.nsi" >/dev/null

size() { stat -c %s "$1"; }
echo "sizes (bytes), tree of $(du -sb --apparent-size "$work/tree" | cut -f1) bytes:"
printf '%-34s %12s %8s\n' program bytes "/ NSIS"
nsis_size=$(size "$nsis/nsis-installer.exe")
for row in "packed-x64/pellixkit-installer.exe" "packed-x64/pellixkit-install.exe" \
  "plain-x64/pellixkit-installer.exe" "plain-x64/pellixkit-install.exe"; do
  printf '%-34s %12s %8.2f\n' "$row" "$(size "$work/$row")" \
    "$(awk -v a="$(size "$work/$row")" -v b="$nsis_size" 'BEGIN { print a / b }')"
done
printf '%-34s %12s %8.2f\n' "NSIS (solid lzma)" "$nsis_size" 1
echo "makensis: $(cut -d' ' -f1 "$nsis/time") s"

echo
echo "generating the payload on 2 cores (taskset -c 0,1): wall s, user s, peak KiB, packed bytes:"
for level in 19 3; do
  rm -rf "$work/gen-$level"
  /usr/bin/time -f '%e %U %M' -o "$work/gen.time" taskset -c 0,1 \
    "$work/packed-linux/payload/pellixkit-payload" generate "$work/tree" "$work/gen-$level" "$level"
  echo "level $level: $(cat "$work/gen.time") $(size "$work/gen-$level/payload_content.zst")"
done

# --- under Wine --------------------------------------------------------------
wine_setup
# timed FILE COMMAND...: appends "wall-seconds peak-KiB" of COMMAND to FILE
timed() {
  local file=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || {
    echo "failed: $*" >&2
    exit 1
  }
  cat "$work/time" >>"$file"
}
column() { cut -d' ' -f"$2" "$1" | median; }
# round_ratios WHERE PEER: appends the last round's packed / PEER and packed /
# plain times to $work/ratios.WHERE (each time file: "seconds KiB" lines)
round_ratios() {
  paste -d' ' "$work/packed.$1" "$work/$2.$1" "$work/plain.$1" | tail -n 1 |
    awk '{ printf "%.2f %.2f\n", $1 / $3, $1 / $5 }' >>"$work/ratios.$1"
}

echo
echo "under Wine, full payload, real-size jars, medians of $runs: seconds (peak KiB)"
printf '%-8s %16s %16s %16s %12s %13s\n' release packed plain "NSIS /S" "packed/NSIS" \
  "packed/plain"
for release in $releases; do
  rm -f "$work"/*.wine
  for _ in $(seq "$runs"); do
    for kind in packed plain; do
      wine_sample "$release"
      timed "$work/$kind.wine" "${wine[@]}" "$work/$kind-x64/pellixkit-install.exe" \
        '--dir=C:\Program Files (x86)\Arduino' --no-driver
    done
    rm -rf "$prefix/drive_c/nsis"
    sync
    timed "$work/nsis.wine" "${wine[@]}" "$nsis/nsis-installer.exe" /S '/D=C:\nsis'
    rm -rf "$prefix/drive_c/nsis"
    round_ratios wine nsis
  done
  printf '%-8s %16s %16s %16s %12s %13s\n' "$release" \
    "$(column "$work/packed.wine" 1) ($(column "$work/packed.wine" 2))" \
    "$(column "$work/plain.wine" 1) ($(column "$work/plain.wine" 2))" \
    "$(column "$work/nsis.wine" 1) ($(column "$work/nsis.wine" 2))" \
    "$(column "$work/ratios.wine" 1)" "$(column "$work/ratios.wine" 2)"
  rm -f "$work/ratios.wine"
done
rm -rf "$wine_arduino"

# --- on Linux ----------------------------------------------------------------
echo
echo "Linux pellixkit-install, medians of $runs: seconds (peak KiB), beside cp -a"
printf '%-8s %16s %16s %8s %12s %13s\n' release packed plain "cp -a" "packed/cp" "packed/plain"
arduino=$work/linux-arduino
for release in $releases; do
  rm -f "$work"/*.linux
  for _ in $(seq "$runs"); do
    for kind in packed plain; do
      rm -rf "$arduino"
      python3 "$top/tools/make_sample_arduino.py" --real-size-jars "$work/tree" "$release" \
        "$arduino" >/dev/null
      sync
      timed "$work/$kind.linux" "$work/$kind-linux/pellixkit-install" --dir="$arduino" --no-driver
    done
    rm -rf "$work/copy"
    sync
    timed "$work/cp.linux" cp -a "$work/tree" "$work/copy"
    rm -rf "$work/copy"
    round_ratios linux cp
  done
  printf '%-8s %16s %16s %8s %12s %13s\n' "$release" \
    "$(column "$work/packed.linux" 1) ($(column "$work/packed.linux" 2))" \
    "$(column "$work/plain.linux" 1) ($(column "$work/plain.linux" 2))" \
    "$(column "$work/cp.linux" 1)" "$(column "$work/ratios.linux" 1)" \
    "$(column "$work/ratios.linux" 2)"
  rm -f "$work/ratios.linux"
done
rm -rf "$arduino"
