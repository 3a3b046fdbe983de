#!/usr/bin/env bash
# Configures and builds one build tree:
#   scripts/build.sh DIR [--target NAME]... [CMAKE ARGS...]
# It is the development and test build: its Linux programs take the test
# variables even when run as root (PELLIXKIT_TEST_VARIABLES, docs/building.md).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
target=()
while [ "${1:-}" = --target ]; do
  target+=(--target "$2")
  shift 2
done
cmake -S "$top" -B "$dir" -DPELLIXKIT_TEST_VARIABLES=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${target[@]}"
