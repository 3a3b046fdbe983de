# scripts/check-windows-program.sh passes a small program built with the
# Windows build's flags and the stripped pellixkit-install.exe (its symbols
# read from the debug file beside it), and names each fault of the same
# small program built without the stack protector, ASLR and DEP, and of the
# stripped program without its debug file.
# Programs (harness.sh, without Wine): HARDENED and UNHARDENED, the two
# small programs; INSTALL_EXE, pellixkit-install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --no-wine "$@"

# check EXE: the script's verdict on the 64-bit console program EXE, its
# complaints in $WORK/out.
check() {
  bash "$SRC/scripts/check-windows-program.sh" "$1" x64 console >"$WORK/out" 2>&1
}

check "$HARDENED" || fail "the hardened fixture fails: $(cat "$WORK/out")"
check "$INSTALL_EXE" || fail "pellixkit-install.exe fails: $(cat "$WORK/out")"

check "$UNHARDENED" && fail "the unhardened fixture passes"
for complaint in "DLL characteristic DYNAMIC_BASE" "DLL characteristic NX_COMPAT" \
  "DLL characteristic HIGH_ENTROPY_VA" "no __stack_chk_fail" "no __stack_chk_guard"; do
  grep -q "$complaint" "$WORK/out" || fail "no complaint about $complaint: $(cat "$WORK/out")"
done

# Stripped, with no debug file beside it, nothing shows the stack protector.
cp "$INSTALL_EXE" "$WORK/"
check "$WORK/$(basename "$INSTALL_EXE")" && fail "a stripped program without its symbols passes"
grep -q "no __stack_chk_fail" "$WORK/out" || fail "no complaint without symbols: $(cat "$WORK/out")"
finish check-windows-program.sh
