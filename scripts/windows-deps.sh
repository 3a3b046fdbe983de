#!/usr/bin/env bash
# Builds the Windows program's libraries from their upstream source archives
# into a prefix per architecture, once per machine: prefixes live in a cache
# outside the clone, keyed by everything that goes into them, so another
# clone or a clean build reuses them.
#   scripts/windows-deps.sh ARCH BUILD_DIR [THIRD_PARTY_DIR]
# ARCH is x86 or x64. BUILD_DIR/deps-ARCH becomes a link to the prefix.
# THIRD_PARTY_DIR (default ../shared/third_party beside the checkout) holds
# the archives and their SHA256SUMS. The cache is
# ${PELLIXKIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellixkit}/deps/.
# FLTK brings its own libpng and zlib; libzip uses the mingw-w64 zlib.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
build=$(realpath -m "$2")
third_party=${3:-$top/../shared/third_party}
case $arch in
x86) triplet=i686-w64-mingw32 ;;
x64) triplet=x86_64-w64-mingw32 ;;
*) echo "unknown architecture $arch (x86 or x64)" >&2 && exit 1 ;;
esac

# name|version|archive|where upstream publishes it
archives=(
  "FLTK|1.4.5|fltk-1.4.5-source.tar.gz|https://www.fltk.org/software.php (tag release-1.4.5)"
  "libzip|1.11.4|libzip-1.11.4.tar.gz|https://libzip.org/download/ (tag v1.11.4)"
)
for row in "${archives[@]}"; do
  IFS='|' read -r name version file url <<<"$row"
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
toolchain=("$top/cmake/mingw-$arch.cmake" "$top/cmake/mingw-flags.cmake")
tools=()
for tool in "$triplet-gcc-posix" "$triplet-g++-posix" "$triplet-ld" "$triplet-ar"; do
  tools+=("$(realpath "$(command -v "$tool")")")
done
for prog in cc1 cc1plus; do
  tools+=("$(realpath "$("$triplet-gcc-posix" -print-prog-name=$prog)")")
done
key=$( (cd "$third_party" && sha256sum fltk-1.4.5-source.tar.gz libzip-1.11.4.tar.gz) &&
  sha256sum "${tools[@]}" "${toolchain[@]}" "$top/scripts/windows-deps.sh" | cut -d" " -f1)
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
tar -xzf "$third_party/fltk-1.4.5-source.tar.gz" -C "$work"
tar -xzf "$third_party/libzip-1.11.4.tar.gz" -C "$work"
# The toolchain brings the flags; the work folder's name stays out of the
# libraries.
export CFLAGS="-ffile-prefix-map=$work=/deps" CXXFLAGS="-ffile-prefix-map=$work=/deps"
common=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$tmp/prefix" -Wno-dev)
jobs=$(nproc)
# Runs a step with its output in the work folder's log, shown when it fails.
quiet() {
  if ! "$@" >>"$work/log" 2>&1; then
    tail -n 40 "$work/log" >&2
    echo "$arch dependencies: failed: $*" >&2
    return 1
  fi
}

# Only the libraries the installer links: FLTK itself and its libpng and
# zlib (renamed fltk_png_*, fltk_z_*, so they meet no other copy). GDI+ is
# left out (FLTK would draw with it and import gdiplus.dll, no KnownDLL),
# with the programs and libraries the installer does not use.
fltk="$work/fltk-1.4.5"
quiet cmake -S "$fltk" -B "$work/fltk-build" "${common[@]}" \
  -DFLTK_USE_SYSTEM_LIBPNG=OFF -DFLTK_USE_SYSTEM_ZLIB=OFF -DFLTK_USE_SYSTEM_LIBJPEG=OFF \
  -DFLTK_GRAPHICS_GDIPLUS=OFF -DFLTK_BUILD_GL=OFF -DFLTK_BUILD_SHARED_LIBS=OFF \
  -DFLTK_BUILD_FLUID=OFF -DFLTK_BUILD_FLTK_OPTIONS=OFF -DFLTK_BUILD_FORMS=OFF \
  -DFLTK_BUILD_TEST=OFF -DFLTK_BUILD_HTML_DOCS=OFF -DFLTK_BUILD_PDF_DOCS=OFF
quiet cmake --build "$work/fltk-build" -j "$jobs" --target fltk fltk_png fltk_z
# FLTK's install step wants every program it can build; copy what we use.
# The generated FL/fl_config.h holds the build's configuration.
mkdir -p "$tmp/prefix/lib" "$tmp/prefix/include/FL/images"
cp "$work/fltk-build/lib/"{libfltk,libfltk_png,libfltk_z}.a "$tmp/prefix/lib/"
cp "$fltk/FL/"* "$work/fltk-build/FL/fl_config.h" "$tmp/prefix/include/FL/"
cp "$fltk/png/"{png.h,pngconf.h,pnglibconf.h,pngprefix.h} "$fltk/zlib/"{zconf.h,zlib.h} \
  "$tmp/prefix/include/FL/images/"

quiet cmake -S "$work/libzip-1.11.4" -B "$work/libzip-build" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF
quiet cmake --build "$work/libzip-build" -j "$jobs"
quiet cmake --install "$work/libzip-build"

touch "$tmp/prefix/complete"
mv -T "$tmp/prefix" "$prefix" 2>/dev/null || [ -f "$prefix/complete" ]
use_prefix
