# user_prefix.sh -- a Wine prefix of its own whose user is named José, for
# the tests of folder names beyond ASCII (sourced, not run; needs SRC and
# BUILD set)
#
#   USER_PREFIX, PROFILE   the prefix and the profile folder in it (C:\users\José)
#   USER_WINE              the command that runs a program in that prefix as José
#   make_user_prefix       makes the prefix on first use; Documents and
#                          Downloads become folders of the profile itself
#
# Wine names the profile folder after USER and links its Documents,
# Downloads and Desktop to HOME: with a home of the prefix's own they stay
# valid for every test.

USER_PREFIX=$BUILD/wine/prefix-jose
PROFILE=$USER_PREFIX/drive_c/users/José
USER_WINE=(env USER=José HOME="$BUILD/wine/home-jose" bash "$SRC/tests/windows/wine.sh"
  x64 "$USER_PREFIX")

make_user_prefix() {
  local folder
  mkdir -p "$BUILD/wine/home-jose"
  "${USER_WINE[@]}" cmd /c exit >/dev/null 2>&1 && [ -d "$PROFILE" ] || {
    echo "FAIL: no Wine prefix with the profile $PROFILE"
    return 1
  }
  for folder in Documents Downloads Desktop; do
    if [ -L "$PROFILE/$folder" ]; then
      rm "$PROFILE/$folder"
      mkdir "$PROFILE/$folder"
    fi
  done
}
