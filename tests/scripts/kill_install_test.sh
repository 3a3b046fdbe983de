#!/usr/bin/env bash
# kill_install_test.sh -- SIGKILL at 200 moments of whole installs into Arduino
# 1.0.6 and 1.6.7 samples with real-size jars, and at 200 moments of their
# uninstalls (kill_install.py tells how each is judged). It runs in the plain build only: under the sanitizers the same
# runs take several times as long and test nothing more.
#
# Called as: bash kill_install_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -uo pipefail
source_dir=$3
build_dir=$4

if grep -q '^PELLIXKIT_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  echo "skipped: the kill test runs in the plain build only"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/kill_install.py" "$build_dir/tests/headless_install" "$source_dir" \
  "$work" 100 "$5"
