# scripts/sign-windows.sh on the 64-bit pellixkit-install.exe, with a
# throwaway self-signed certificate: signed from PEM files and from a
# PKCS#12 file with a password, the signature verifies and covers the file
# (one changed byte fails the check), the signed program runs under Wine,
# and a wrong password leaves the program as it was.
# Programs (harness.sh): PROGRAM, pellixkit-install.exe; 64-bit only.
set -u
. "$(dirname "$0")/harness.sh"
wine_test "$@"
SIGN=("$SRC/scripts/sign-windows.sh")

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Pellixkit test signer" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
  -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null || fail "openssl made no certificate"
echo "test password" >"$WORK/password"
openssl pkcs12 -export -inkey "$WORK/key.pem" -in "$WORK/cert.pem" -out "$WORK/signer.p12" \
  -passout "file:$WORK/password" || fail "openssl made no PKCS#12 file"
echo "wrong password" >"$WORK/wrong"

# verify EXE: osslsigncode's check of EXE's signature against the test
# certificate.
verify() {
  osslsigncode verify -in "$1" -CAfile "$WORK/cert.pem" >"$WORK/verify" 2>&1
}

# name|sign-windows.sh options
signers=(
  "PEM|--cert $WORK/cert.pem --key $WORK/key.pem"
  "PKCS#12|--pkcs12 $WORK/signer.p12 --password-file $WORK/password"
)
for row in "${signers[@]}"; do
  IFS='|' read -r name options <<<"$row"
  exe=$WORK/pellixkit-install.exe
  cp "$PROGRAM" "$exe"
  # shellcheck disable=SC2086 # the options are words without spaces
  "${SIGN[@]}" $options "$exe" >/dev/null || fail "$name: sign-windows.sh failed"
  cmp -s "$PROGRAM" "$exe" && fail "$name: the program is unchanged"
  verify "$exe" || fail "$name: the signature does not verify: $(tail -n 3 "$WORK/verify")"
  grep -q "Pellixkit test signer" "$WORK/verify" || fail "$name: signed by someone else"

  # The signature covers the program's bytes: flip one in the middle.
  cp "$exe" "$WORK/changed.exe"
  offset=$(($(stat -c %s "$exe") / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$exe")
  printf '%b' "\\x$(printf %02x $((byte ^ 0xff)))" |
    dd of="$WORK/changed.exe" bs=1 seek="$offset" conv=notrunc status=none
  verify "$WORK/changed.exe" && fail "$name: a changed program still verifies"

  "${WINE[@]}" "$exe" --version >"$WORK/out" 2>&1 || fail "$name: the signed program failed"
  grep -q "Pellixkit 1.27" "$WORK/out" || fail "$name: the signed program printed $(cat "$WORK/out")"
done

cp "$PROGRAM" "$WORK/unsigned.exe"
"${SIGN[@]}" --pkcs12 "$WORK/signer.p12" --password-file "$WORK/wrong" "$WORK/unsigned.exe" \
  >/dev/null 2>&1 && fail "signed with a wrong password"
cmp -s "$PROGRAM" "$WORK/unsigned.exe" || fail "a failed signing changed the program"
compgen -G "$WORK/.signing.*" >/dev/null && fail "a failed signing left its folder"
finish Authenticode signing
