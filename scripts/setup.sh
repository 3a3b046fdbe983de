#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need;
# with --bench also the profiler and tracer that the benchmarks use, with
# --wine32 what scripts/wine32.sh needs to make and run its i386 Wine.
# Quick when everything is present: it asks apt only for what is missing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libzip-dev libpng-dev zlib1g-dev
  # FLTK, built from its source archive, draws on X11 with Xft; Debian's
  # FLTK 1.3 serves a clone without the archive.
  libx11-dev libxext-dev libxft-dev libxrender-dev libxfixes-dev libfontconfig-dev
  libfltk1.3-dev
  googletest libgtest-dev
  xvfb xauth xfonts-base fonts-dejavu-core xdotool x11-utils imagemagick
  zip unzip python3 time util-linux coreutils
  clang libclang-rt-14-dev
  # The Windows programs: cross compilers, zlib for them, and Wine to test them.
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 file
  # Signing them (Authenticode), and the throwaway certificate of its test.
  osslsigncode openssl
)
for option in "$@"; do
  case $option in
  --bench) packages+=(linux-perf strace) ;;
  # qemu runs the i386 programs; debootstrap makes their root; the cross
  # compiler builds the root's fault shim at native speed.
  --wine32) packages+=(qemu-user-static debootstrap gcc-i686-linux-gnu libc6-dev-i386-cross) ;;
  esac
done

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
