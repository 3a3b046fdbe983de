#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer (under
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/, then:
#   scripts/fuzz.sh                  runs every target briefly over its corpus
#   scripts/fuzz.sh TARGET SECONDS   runs a campaign of TARGET (such as
#                                    criteria) for SECONDS of wall time
# A campaign keeps the inputs it finds in build-fuzz/campaign/TARGET/corpus
# and a crash input in build-fuzz/campaign/TARGET/findings; the corpus in
# the tree is only read. Copy a fixed crash input into tests/fuzz/corpus/TARGET.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-fuzz"
"$top/scripts/setup.sh"

configure=(-DPELLIXKIT_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
if [ $# -eq 0 ]; then
  "$top/scripts/build.sh" "$dir" --target fuzz_targets "${configure[@]}"
  cd "$dir" && exec ctest --output-on-failure
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [TARGET SECONDS]" >&2
  exit 2
fi
target=$1
seconds=$2
"$top/scripts/build.sh" "$dir" --target "${target}_fuzz" "${configure[@]}"
work="$dir/campaign/$target"
mkdir -p "$work/corpus" "$work/findings"
# An input that runs 10 s or allocates 2 GiB counts as a finding.
exec "$dir/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/" \
  "$work/corpus" "$top/tests/fuzz/corpus/$target" </dev/null
