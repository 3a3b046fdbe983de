#!/usr/bin/env bash
# Signs Windows programs in place with an Authenticode signature (SHA-256),
# with osslsigncode:
#   scripts/sign-windows.sh (--pkcs12 FILE | --cert FILE --key FILE)
#                           [--password-file FILE] [--timestamp URL] [EXE...]
# The programs default to the four that scripts/build-windows.sh builds. A
# PKCS#12 file holds the key and the certificate chain; with PEM files,
# --cert holds the signing certificate and any intermediate ones. The
# password of the key or of the PKCS#12 file is read from --password-file,
# never taken on the command line, where the machine's other users see it.
# --timestamp names an RFC 3161 time-stamping server, whose countersignature
# keeps the signature valid after the certificate expires.
# A program is replaced only once it is signed; the signed files' SHA-256
# sums are printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '4,5s/^#  //p' "$0" >&2
  exit 1
}
key=()
extra=()
while [ $# -gt 0 ]; do
  [[ $1 != --* || $# -ge 2 ]] || usage
  case $1 in
  --pkcs12) key+=(-pkcs12 "$2") ;;
  --cert) key+=(-certs "$2") ;;
  --key) key+=(-key "$2") ;;
  --password-file) extra+=(-readpass "$2") ;;
  --timestamp) extra+=(-ts "$2") ;;
  --*) usage ;;
  *) break ;;
  esac
  shift 2
done
[ ${#key[@]} -gt 0 ] || usage
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for arch in x64 x86; do
    programs+=("$top/build-windows/$arch/pellixkit-installer.exe"
      "$top/build-windows/$arch/pellixkit-install.exe")
  done
fi

for exe in "${programs[@]}"; do
  # osslsigncode writes only new files: a folder of its own beside the program.
  work=$(mktemp -d "$(dirname "$exe")/.signing.XXXXXX")
  signed=$work/$(basename "$exe")
  if ! osslsigncode sign "${key[@]}" "${extra[@]}" -h sha256 -n "Pellixkit 1.27 Installer" \
    -in "$exe" -out "$signed" >/dev/null; then
    rm -rf "$work"
    echo "$exe: not signed" >&2
    exit 1
  fi
  chmod --reference="$exe" "$signed"
  mv "$signed" "$exe"
  rmdir "$work"
done
sha256sum "${programs[@]}"
