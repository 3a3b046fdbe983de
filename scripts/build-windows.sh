#!/usr/bin/env bash
# Builds the Windows programs around a payload tree (the demo payload by
# default), with Debian's mingw-w64 cross compilers:
#   scripts/build-windows.sh [PAYLOAD_DIR]
#   build-windows/x86/pellixkit-installer.exe   32-bit (PE32, i386)
#   build-windows/x64/pellixkit-installer.exe   64-bit (PE32+, x86-64)
#   build-windows/ARCH/pellixkit-install.exe    the command-line program, each
#                                               architecture
#   build-windows/ARCH/pellixkit-uninstall.exe  the uninstaller both carry
# build-windows/SHA256SUMS lists the six programs' sums: the same sources,
# payload and toolchain give the same bytes. The programs are stripped; their
# debug information is beside each, in NAME.exe.debug. FLTK and libzip are
# built once per machine and architecture (scripts/deps.sh) from the
# source archives in PELLIXKIT_THIRD_PARTY (default ../shared/third_party
# beside the checkout).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
payload=$(realpath "${1:-$top/payload/demo}")
third_party=${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}
out="$top/build-windows"

"$top/scripts/setup.sh"
# The payload generator runs on this machine while the programs are built.
"$top/scripts/build.sh" "$out/host" --target pellixkit-payload
for arch in x86 x64; do
  echo "Windows $arch: dependencies"
  "$top/scripts/deps.sh" "$arch" "$out" "$third_party"
  echo "Windows $arch: installer"
  "$top/scripts/build.sh" "$out/$arch" --target pellixkit-installer --target pellixkit-install \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" \
    -DPELLIXKIT_WINDOWS_DEPS="$out/deps-$arch" \
    -DPELLIXKIT_PAYLOAD_GENERATOR="$out/host/payload/pellixkit-payload" \
    -DPELLIXKIT_PAYLOAD_DIR="$payload"
  "$top/scripts/check-windows-program.sh" "$out/$arch/pellixkit-installer.exe" "$arch"
  "$top/scripts/check-windows-program.sh" "$out/$arch/pellixkit-install.exe" "$arch" console
  "$top/scripts/check-windows-program.sh" "$out/$arch/pellixkit-uninstall.exe" "$arch"
done
(cd "$out" && sha256sum {x64,x86}/pellixkit-installer.exe {x64,x86}/pellixkit-install.exe \
  {x64,x86}/pellixkit-uninstall.exe) \
  >"$out/SHA256SUMS"
