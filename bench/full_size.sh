# full_size.sh -- what the install benchmarks share: the payload tree of the
# shipped shape and size, the programs built around it, medians.
# Sourced by a benchmark that has set top (the checkout); work (its
# working folder) is set by bench_work or by the benchmark itself. The
# tree is $work/tree, made once and then reused.

bytes=273736103 # the shipped payload's size

# bench_work [WORK_DIR]: sets work to WORK_DIR (made if missing, kept after)
# or to a temporary folder removed at exit; the Wine server of its prefix is
# ended at exit
bench_work() {
  if [ $# -ge 1 ]; then
    work=$(realpath -m "$1")
    mkdir -p "$work"
    leftovers=()
  else
    work=$(mktemp -d)
    leftovers=("$work")
  fi
  trap 'WINEPREFIX=$work/wine/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
        rm -rf "${leftovers[@]}"' EXIT
}

# median: the middle one of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# full_size_tree: makes the tree unless it is there
full_size_tree() {
  if [ -e "$work/tree/pellixkit.txt" ]; then
    echo "reusing the payload tree in $work/tree"
  else
    python3 "$top/tools/make_full_payload.py" "$work/tree" --content-bytes "$bytes"
  fi
}

# linux_build TARGET...: builds the Linux targets around the tree in $work/build
linux_build() {
  cmake -S "$top" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLIXKIT_TEST_VARIABLES=ON -DPELLIXKIT_PAYLOAD_DIR="$work/tree" >/dev/null
  cmake --build "$work/build" -j2 --target "$@" >/dev/null
}

# windows_build DIR CLOSE_THREADS TARGET...: builds the 64-bit Windows
# targets around the tree in DIR, with CLOSE_THREADS threads closing the
# files written (0: each closed at once); needs linux_build's generator and
# the third-party archives in $third_party
windows_build() {
  local dir=$1 threads=$2
  shift 2
  "$top/scripts/deps.sh" x64 "$top/build-windows" "$third_party" >/dev/null
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x64.cmake" \
    -DPELLIXKIT_WINDOWS_DEPS="$top/build-windows/deps-x64" \
    -DPELLIXKIT_PAYLOAD_GENERATOR="$work/build/payload/pellixkit-payload" \
    -DPELLIXKIT_PAYLOAD_DIR="$work/tree" -DPELLIXKIT_CLOSE_THREADS="$threads" >/dev/null
  cmake --build "$dir" -j2 --target "$@" >/dev/null
}

# wine_setup: the 64-bit Wine in the prefix $work/wine/prefix, started;
# sets wine (the command that runs a program there), prefix, wine_arduino
# (where the sample goes: "C:\Program Files (x86)\Arduino", where the
# folder search finds it) and win_tree (the tree's Windows path)
wine_setup() {
  prefix=$work/wine/prefix
  wine=(bash "$top/tests/windows/wine.sh" x64 "$prefix")
  "${wine[@]}" cmd /c exit >/dev/null 2>&1
  wine_arduino="$prefix/drive_c/Program Files (x86)/Arduino"
  win_tree="Z:$(echo "$work/tree" | tr / '\\')"
}

# wine_sample RELEASE: an untouched sample of RELEASE with real-size jars
# at wine_arduino
wine_sample() {
  rm -rf "$wine_arduino"
  python3 "$top/tools/make_sample_arduino.py" --real-size-jars "$work/tree" "$1" \
    "$wine_arduino" >/dev/null
  sync
}

# wine_xcopy FILE: Wine's own xcopy of the tree into a fresh C:\copy; its
# wall seconds into FILE
wine_xcopy() {
  rm -rf "$prefix/drive_c/copy"
  sync
  /usr/bin/time -f '%e' -o "$1" "${wine[@]}" cmd /c "xcopy /E /I /Q /Y $win_tree C:\\copy" \
    >/dev/null 2>&1
  rm -rf "$prefix/drive_c/copy"
}
