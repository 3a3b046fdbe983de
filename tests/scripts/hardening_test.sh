# Both programs of a plain build carry the hardening Debian's packages get:
# position-independent, relocations read-only and bound at start, the stack
# protector and the checked libc calls of _FORTIFY_SOURCE. A sanitizer build
# does those checks its own way and is skipped.
# Usage: bash hardening_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR INSTALL
set -u
. "$(dirname "$0")/checks.sh"

if nm -D "$1" | grep -q ' __asan_init'; then
  echo "skipped: a sanitizer build has no hardening flags"
  exit 0
fi
for program in "$1" "$5"; do
  name=$(basename "$program")
  readelf -h "$program" | grep -q 'Type:.*DYN' || fail "$name is not position-independent"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations"
  readelf -d "$program" | grep -q 'FLAGS.*BIND_NOW' || fail "$name binds lazily"
  symbols=$(nm -D "$program")
  grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -qE ' U __[a-z]+_chk@' <<<"$symbols" || fail "$name calls no checked libc function"
done
finish hardening
