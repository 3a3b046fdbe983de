#!/usr/bin/env bash
# Builds the libraries the programs take from upstream source archives into
# a prefix per architecture, once per machine: prefixes live in a cache
# outside the clone, keyed by everything that goes into them, so another
# clone or a clean build reuses them.
#   scripts/deps.sh ARCH BUILD_DIR [THIRD_PARTY_DIR]
# ARCH is x86 or x64 (the Windows programs: FLTK, libzip and zstd) or linux
# (the Linux build: FLTK, for X11 with Xft, and zstd; libzip, libpng and zlib
# come from Debian). BUILD_DIR/deps-ARCH becomes a link to the prefix.
# THIRD_PARTY_DIR (default ../shared/third_party beside the checkout) holds
# the archives and their SHA256SUMS. The cache is
# ${PELLIXKIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellixkit}/deps/.
# On Windows FLTK brings its own libpng and zlib; libzip uses the mingw-w64
# zlib.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
build=$(realpath -m "$2")
third_party=${3:-$top/../shared/third_party}
# name|version|archive|where upstream publishes it
fltk_row="FLTK|1.4.5|fltk-1.4.5-source.tar.gz|https://www.fltk.org/software.php (tag release-1.4.5)"
libzip_row="libzip|1.11.4|libzip-1.11.4.tar.gz|https://libzip.org/download/ (tag v1.11.4)"
zstd_row="zstd|1.5.6|zstd-1.5.6.tar.gz|https://github.com/facebook/zstd/releases/tag/v1.5.6"
# The compilers by their prefix; the Windows ones bring a toolchain file.
case $arch in
x86) prefix_of_tools=i686-w64-mingw32- archives=("$fltk_row" "$libzip_row" "$zstd_row") ;;
x64) prefix_of_tools=x86_64-w64-mingw32- archives=("$fltk_row" "$libzip_row" "$zstd_row") ;;
linux) prefix_of_tools= archives=("$fltk_row" "$zstd_row") ;;
*) echo "unknown architecture $arch (x86, x64 or linux)" >&2 && exit 1 ;;
esac

files=()
for row in "${archives[@]}"; do
  IFS='|' read -r name version file url <<<"$row"
  files+=("$file")
  want=$(awk -v f="$file" '$2 == f { print $1 }' "$third_party/SHA256SUMS" 2>/dev/null || true)
  if [ ! -f "$third_party/$file" ] || [ -z "$want" ] ||
     [ "$(sha256sum "$third_party/$file" | cut -d' ' -f1)" != "$want" ]; then
    echo "$name $version: the archive $third_party/$file is missing, is not" \
         "listed in SHA256SUMS or differs from its sum; get $file from $url" >&2
    exit 1
  fi
done

# The key: the archives, the compilers and linker (their files, so a
# package update counts), this recipe and the toolchain with its flags.
if [ "$arch" = linux ]; then
  cc=gcc cxx=g++ toolchain=()
else
  cc=${prefix_of_tools}gcc-posix cxx=${prefix_of_tools}g++-posix
  toolchain=("$top/cmake/mingw-$arch.cmake" "$top/cmake/mingw-flags.cmake")
fi
tools=()
for tool in "$cc" "$cxx" "${prefix_of_tools}ld" "${prefix_of_tools}ar"; do
  tools+=("$(realpath "$(command -v "$tool")")")
done
for prog in cc1 cc1plus; do
  tools+=("$(realpath "$("$cc" -print-prog-name=$prog)")")
done
key=$( (cd "$third_party" && sha256sum "${files[@]}") &&
  sha256sum "${tools[@]}" "${toolchain[@]}" "$top/scripts/deps.sh" | cut -d" " -f1)
key=$(sha256sum <<<"$key" | cut -c1-16)
cache=${PELLIXKIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellixkit}
prefix="$cache/deps/$arch-$key"

# Points the build at the prefix; a stale link or an old folder goes.
use_prefix() {
  rm -rf "$build/deps-$arch"
  ln -s "$prefix" "$build/deps-$arch"
}
mkdir -p "$build" "$cache/deps"
if [ -f "$prefix/complete" ]; then
  use_prefix
  exit 0
fi

# Built in a folder of its own beside the prefix and renamed into place when
# complete: the rename is atomic, so no one sees a half-built prefix, and of
# two builders at once the second finds the first's prefix and keeps it.
tmp=$(mktemp -d "$cache/deps/.$arch-$key.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work="$tmp/work"
mkdir -p "$work"
for file in "${files[@]}"; do
  tar -xzf "$third_party/$file" -C "$work"
done
# The work folder's name stays out of the libraries. The Windows toolchain
# brings its own flags; on Linux FLTK gets the hardening of our programs,
# and position-independent code, as it goes into position-independent
# programs.
flags="-ffile-prefix-map=$work=/deps"
if [ "$arch" = linux ]; then
  flags+=" -fstack-protector-strong -D_FORTIFY_SOURCE=2"
  common=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON)
else
  common=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake")
fi
export CFLAGS=$flags CXXFLAGS=$flags
common+=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$tmp/prefix" -Wno-dev)
jobs=$(nproc)
# Runs a step with its output in the work folder's log, shown when it fails.
quiet() {
  if ! "$@" >>"$work/log" 2>&1; then
    tail -n 40 "$work/log" >&2
    echo "$arch dependencies: failed: $*" >&2
    return 1
  fi
}

# Only the libraries the installer links, without the programs, the OpenGL
# and forms libraries and the documents. On Windows: FLTK itself and its
# libpng and zlib (renamed fltk_png_*, fltk_z_*, so they meet no other
# copy), without GDI+ (FLTK would draw with it and import gdiplus.dll, no
# KnownDLL). On Linux: FLTK alone, drawing on X11 with Xft (the fonts of
# Debian's FLTK), without Wayland and the X libraries it can do without.
fltk="$work/fltk-1.4.5"
fltk_options=(-DFLTK_BUILD_GL=OFF -DFLTK_BUILD_SHARED_LIBS=OFF -DFLTK_BUILD_FLUID=OFF
              -DFLTK_BUILD_FLTK_OPTIONS=OFF -DFLTK_BUILD_FORMS=OFF -DFLTK_BUILD_TEST=OFF
              -DFLTK_BUILD_HTML_DOCS=OFF -DFLTK_BUILD_PDF_DOCS=OFF)
if [ "$arch" = linux ]; then
  fltk_options+=(-DFLTK_BACKEND_WAYLAND=OFF -DFLTK_USE_XFT=ON -DFLTK_USE_PANGO=OFF
                 -DFLTK_USE_XRENDER=ON -DFLTK_USE_XFIXES=ON -DFLTK_USE_XINERAMA=OFF
                 -DFLTK_USE_XCURSOR=OFF)
  fltk_libraries=(libfltk)
else
  fltk_options+=(-DFLTK_USE_SYSTEM_LIBPNG=OFF -DFLTK_USE_SYSTEM_ZLIB=OFF
                 -DFLTK_USE_SYSTEM_LIBJPEG=OFF -DFLTK_GRAPHICS_GDIPLUS=OFF)
  fltk_libraries=(libfltk libfltk_png libfltk_z)
fi
quiet cmake -S "$fltk" -B "$work/fltk-build" "${common[@]}" "${fltk_options[@]}"
quiet cmake --build "$work/fltk-build" -j "$jobs" --target "${fltk_libraries[@]#lib}"
# FLTK's install step wants every program it can build; copy what we use.
# The generated FL/fl_config.h holds the build's configuration.
mkdir -p "$tmp/prefix/lib" "$tmp/prefix/include/FL"
for library in "${fltk_libraries[@]}"; do
  cp "$work/fltk-build/lib/$library.a" "$tmp/prefix/lib/"
done
cp "$fltk/FL/"* "$work/fltk-build/FL/fl_config.h" "$tmp/prefix/include/FL/"
if [ "$arch" != linux ]; then
  mkdir -p "$tmp/prefix/include/FL/images"
  cp "$fltk/png/"{png.h,pngconf.h,pnglibconf.h,pngprefix.h} "$fltk/zlib/"{zconf.h,zlib.h} \
    "$tmp/prefix/include/FL/images/"

  quiet cmake -S "$work/libzip-1.11.4" -B "$work/libzip-build" "${common[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  quiet cmake --build "$work/libzip-build" -j "$jobs"
  quiet cmake --install "$work/libzip-build"
fi

# libzstd alone, static, without its programs and the legacy formats. On
# Linux it is the payload generator's too, which compresses on threads of
# its own; the Windows programs only decompress, on threads of ours.
if [ "$arch" = linux ]; then
  zstd_threads=ON
else
  zstd_threads=OFF
fi
quiet cmake -S "$work/zstd-1.5.6/build/cmake" -B "$work/zstd-build" "${common[@]}" \
  -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_CONTRIB=OFF -DZSTD_LEGACY_SUPPORT=OFF \
  -DZSTD_MULTITHREAD_SUPPORT=$zstd_threads -DZSTD_PROGRAMS_LINK_SHARED=OFF
quiet cmake --build "$work/zstd-build" -j "$jobs" --target libzstd_static
mkdir -p "$tmp/prefix/lib" "$tmp/prefix/include"
cp "$work/zstd-build/lib/libzstd.a" "$tmp/prefix/lib/"
cp "$work/zstd-1.5.6/lib/"{zstd.h,zstd_errors.h} "$tmp/prefix/include/"

touch "$tmp/prefix/complete"
mv -T "$tmp/prefix" "$prefix" 2>/dev/null || [ -f "$prefix/complete" ]
use_prefix
