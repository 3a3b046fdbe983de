#!/usr/bin/env bash
# Builds the Windows program's libraries from their upstream source archives
# into a prefix per architecture, once: a complete prefix is reused.
#   scripts/windows-deps.sh ARCH BUILD_DIR [THIRD_PARTY_DIR]
# ARCH is x86 or x64; the prefix is BUILD_DIR/deps-ARCH. THIRD_PARTY_DIR
# (default ../shared/third_party beside the checkout) holds the archives and
# their SHA256SUMS. FLTK brings its own libpng and zlib; libzip uses the
# mingw-w64 zlib.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
build=$(realpath -m "$2")
third_party=${3:-$top/../shared/third_party}
prefix="$build/deps-$arch"
[ -f "$prefix/complete" ] && exit 0

# name|version|archive|where upstream publishes it
archives=(
  "FLTK|1.3.9|fltk-1.3.9-source.tar.gz|https://www.fltk.org/software.php (tag release-1.3.9)"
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

work="$build/deps-$arch-work"
rm -rf "$work" "$prefix"
mkdir -p "$work"
tar -xzf "$third_party/fltk-1.3.9-source.tar.gz" -C "$work"
tar -xzf "$third_party/libzip-1.11.4.tar.gz" -C "$work"
common=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev)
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
# zlib (renamed fltk_png_*, fltk_z_*, so they meet no other copy).
fltk="$work/fltk-1.3.9"
quiet cmake -S "$fltk" -B "$work/fltk-build" "${common[@]}" \
  -DOPTION_USE_SYSTEM_LIBPNG=OFF -DOPTION_USE_SYSTEM_ZLIB=OFF -DOPTION_USE_SYSTEM_LIBJPEG=OFF \
  -DOPTION_USE_GL=OFF -DOPTION_BUILD_SHARED_LIBS=OFF -DFLTK_BUILD_TEST=OFF \
  -DOPTION_BUILD_HTML_DOCUMENTATION=OFF -DOPTION_BUILD_PDF_DOCUMENTATION=OFF
quiet cmake --build "$work/fltk-build" -j "$jobs" --target fltk fltk_png fltk_z
# FLTK's install step wants every program it can build; copy what we use.
mkdir -p "$prefix/lib" "$prefix/include/FL/images"
cp "$work/fltk-build/lib/"{libfltk,libfltk_png,libfltk_z}.a "$prefix/lib/"
cp "$fltk/FL/"* "$work/fltk-build/FL/abi-version.h" "$prefix/include/FL/"
cp "$fltk/png/"{png.h,pngconf.h,pnglibconf.h,pngprefix.h} "$fltk/zlib/"{zconf.h,zlib.h} \
  "$prefix/include/FL/images/"

quiet cmake -S "$work/libzip-1.11.4" -B "$work/libzip-build" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF
quiet cmake --build "$work/libzip-build" -j "$jobs"
quiet cmake --install "$work/libzip-build"

rm -rf "$work"
touch "$prefix/complete"
