#!/usr/bin/env bash
# Builds the Linux programs and the Windows programs twice, from two clones
# of this repository's HEAD in two folders, one after the other, and
# compares their SHA-256 sums: the same sources, payload and toolchain must
# give the same bytes wherever and whenever they are built.
#   bench/reproducible_build.sh [WORK_DIR]
# The clones go into WORK_DIR (default a new temporary folder) and stay
# there. The Windows libraries come from the machine's cache
# (scripts/deps.sh), built there first if missing; the archives from
# PELLIXKIT_THIRD_PARTY, as for scripts/build-windows.sh. Ends with status 1
# when any program differs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-$(mktemp -d)}")
export PELLIXKIT_THIRD_PARTY
PELLIXKIT_THIRD_PARTY=$(realpath "${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}")
programs=(build/pellixkit-installer build/pellixkit-install)
for arch in x64 x86; do
  for name in pellixkit-installer pellixkit-install; do
    programs+=("build-windows/$arch/$name.exe" "build-windows/$arch/$name.exe.debug")
  done
done

# Two folders whose paths differ in length as well as in name.
clones=("$work/first" "$work/second-build/of-the-same-commit")
for clone in "${clones[@]}"; do
  rm -rf "$clone"
  mkdir -p "$(dirname "$clone")"
  git clone -q "$top" "$clone"
  echo "$(date -u +%H:%M:%S) building in $clone ($(git -C "$clone" rev-parse --short HEAD))"
  "$clone/scripts/build.sh" "$clone/build" --target pellixkit-installer --target pellixkit-install \
    >"$clone.log" 2>&1
  "$clone/scripts/build-windows.sh" >>"$clone.log" 2>&1
  echo "$(date -u +%H:%M:%S) built"
done

status=0
printf '%-45s %-16s %-16s %s\n' program "first SHA-256" "second SHA-256" verdict
for program in "${programs[@]}"; do
  first=$(sha256sum "${clones[0]}/$program" | cut -c1-64)
  second=$(sha256sum "${clones[1]}/$program" | cut -c1-64)
  verdict=identical
  if [ "$first" != "$second" ]; then
    verdict=DIFFERENT
    status=1
  fi
  printf '%-45s %-16s %-16s %s\n' "$program" "${first:0:16}" "${second:0:16}" "$verdict"
done
exit $status
