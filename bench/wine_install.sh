#!/usr/bin/env bash
# wine_install.sh -- how long pellixkit-install.exe takes under Wine next to
# Wine's own xcopy of the same tree, and where its time goes.
#
# Builds the 64-bit pellixkit-install.exe around a tree of the shipped shape
# and size (tools/make_full_payload.py, 273,736,103 bytes) twice: as shipped,
# with written files closed on a pool of threads, and with each file closed
# at once (PELLIXKIT_CLOSE_THREADS=0). Then, per release, three rounds into
# a fresh sample Arduino with real-size jars (make_sample_arduino.py
# --real-size-jars) in the Wine prefix's "C:\Program Files (x86)\Arduino":
# each round runs both programs (--no-driver, from start to exit, the
# folder's verification included) and `xcopy /e /i /q` of the payload tree,
# one after the other, so that each ratio compares runs made in the same
# conditions. The figures are medians of the three. The breakdown is the
# median of each kind of work in the times line of the programs' logs
# (docs/command-line.md): what the run spent checking, walking folders,
# creating, writing and closing files, waiting for closes and in the jars.
#
# Usage: bench/wine_install.sh [WORK_DIR]
#   WORK_DIR  tree, builds, prefix and outputs (kept; a tree already there is
#             reused); a temporary folder, removed after, if omitted
# Needs Wine (/usr/lib/wine/wine64) and the third-party source archives (as
# for scripts/build-windows.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/full_size.sh"
bench_work "$@"
third_party=${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}
[ -f "$third_party/SHA256SUMS" ] || {
  echo "wine_install.sh needs the third-party source archives in $third_party" >&2
  exit 1
}
runs=3
releases="1.6.7 1.0.6"
kinds="checks walks creates writes closes waits jars unpacks total"

# --- build ---------------------------------------------------------------
full_size_tree
linux_build pellixkit-payload
windows_build "$work/build-pool" 4 pellixkit-install
windows_build "$work/build-at-once" 0 pellixkit-install
programs=(pool at-once)

wine_setup
win_work="Z:$(echo "$work" | tr / '\\')"

# install_once RELEASE PROGRAM: one install into a fresh sample; appends its
# wall time and its times line's seconds to $work/PROGRAM.runs
install_once() {
  wine_sample "$1"
  /usr/bin/time -f %e -o "$work/time" "${wine[@]}" "$work/build-$2/pellixkit-install.exe" \
    '--dir=C:\Program Files (x86)\Arduino' --no-driver "--log=$win_work\\$2.log" >/dev/null 2>&1 || {
    echo "pellixkit-install.exe ($2) failed:" >&2
    grep -P '^(error|result)\t' "$work/$2.log" >&2
    exit 1
  }
  echo "$(cat "$work/time") $(grep -P '^times\t' "$work/$2.log" | cut -f2- | awk '{
    for (i = 2; i <= NF; i += 2) printf "%s%s", (i > 2 ? " " : ""), $i }')" >>"$work/$2.runs"
}

# copy_once: appends the wall time of Wine's xcopy of the tree to $work/xcopy.runs
copy_once() {
  wine_xcopy "$work/time"
  cat "$work/time" >>"$work/xcopy.runs"
}

# column FILE N: the median of column N of FILE
column() { cut -d' ' -f"$2" "$1" | median; }

echo "pellixkit-install.exe under Wine, full payload, real-size jars, medians of $runs" \
  "(pool: closes on 4 threads; at once: each file closed by the run):"
printf '%-8s %10s %13s %9s %12s %15s\n' release "pool s" "at once s" "xcopy s" "pool/xcopy" \
  "at once/xcopy"
breakdown=
for release in $releases; do
  rm -f "$work"/*.runs
  for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do install_once "$release" "$program"; done
    copy_once
    paste -d' ' "$work/pool.runs" "$work/xcopy.runs" | tail -n 1 |
      awk '{ printf "%.2f\n", $1 / $NF }' >>"$work/pool.ratios"
    paste -d' ' "$work/at-once.runs" "$work/xcopy.runs" | tail -n 1 |
      awk '{ printf "%.2f\n", $1 / $NF }' >>"$work/at-once.ratios"
  done
  printf '%-8s %10s %13s %9s %12s %15s\n' "$release" "$(column "$work/pool.runs" 1)" \
    "$(column "$work/at-once.runs" 1)" "$(median <"$work/xcopy.runs")" \
    "$(median <"$work/pool.ratios")" "$(median <"$work/at-once.ratios")"
  rm -f "$work"/*.ratios
  for program in "${programs[@]}"; do
    row=$(printf '%-8s %-8s' "$release" "$program")
    n=2
    for _ in $kinds; do
      row+=$(printf ' %8s' "$(column "$work/$program.runs" "$n")")
      n=$((n + 1))
    done
    breakdown+=$row$'\n'
  done
done
rm -rf "$wine_arduino"
echo
echo "where the run's time goes (seconds, medians of $runs; closes on the pool's threads" \
  "overlap the run):"
printf '%-8s %-8s' release program
for kind in $kinds; do printf ' %8s' "$kind"; done
echo
printf '%s' "$breakdown"
