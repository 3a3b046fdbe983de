#!/usr/bin/env bash
# Configures and builds one build tree:
#   scripts/build.sh DIR [--target NAME] [CMAKE ARGS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
target=()
if [ "${1:-}" = --target ]; then
  target=(--target "$2")
  shift 2
fi
cmake -S "$top" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${target[@]}"
