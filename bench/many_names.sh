#!/usr/bin/env bash
# many_names.sh -- the memory and time of pellixkit-install into a folder the
# run writes into that holds very many other names.
#
# Makes a sample Arduino 1.6.7 of the demo payload whose hardware/tools (where
# the run writes its tools) holds COUNT empty files besides, then installs into
# it once with pellixkit-install --no-driver under /usr/bin/time, and once into
# the same sample without those names, and prints the peak resident memory and
# the wall time of each.
#
# Usage: bench/many_names.sh CLI [COUNT] [WORK_DIR]
#   CLI       pellixkit-install built with the demo payload (build/pellixkit-install)
#   COUNT     the other names (default 300000)
#   WORK_DIR  where the samples go (default: a fresh folder in /tmp, removed after)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "$1")
count=${2:-300000}
work=${3:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/windows/inf"
export PELLIXKIT_SIMULATED_WINDOWS=$work/windows

# run LABEL FOLDER: installs into FOLDER and prints its peak memory and time
run() {
  /usr/bin/time -f "$1: %M KB peak resident, %e s" "$cli" --dir="$2" --no-driver >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  tail -n 1 "$work/err"
}

for kind in plain crowded; do
  rm -rf "$work/$kind"
  python3 "$top/tools/make_sample_arduino.py" "$top/payload/demo" 1.6.7 "$work/$kind" >/dev/null
done
mkdir -p "$work/crowded/hardware/tools"
(cd "$work/crowded/hardware/tools" && seq -f "n%06g-some-longer-file-name-to-fill" 1 "$count" | xargs touch)
run "without other names" "$work/plain"
run "with $count other names" "$work/crowded"
