# harness.sh -- what the Windows tests share (sourced, not run): the Wine of
# each architecture, the prefix made on first use, every workaround for the
# i386 Wine under qemu, and the preamble of each test script.
#
#   wine_run ARCH PREFIX PROGRAM [ARGS...]
#        runs PROGRAM under Wine in PREFIX ("wineserver" runs that Wine's
#        server); tests/windows/wine.sh is this as a command
#   wine_test [OPTION...] ARCH SOURCE_DIR BUILD_DIR GENERATOR [NAME=PROGRAM...]
#        the preamble: the test's arguments come after the options, in the
#        one order that wine_test() of tests/windows/CMakeLists.txt passes;
#        sets ARCH, SRC, BUILD, GENERATOR, each NAME to its program, TREE (the
#        demo payload), SCRIPTS (tests/scripts), PREFIX, WINE (the command
#        that runs a program in PREFIX: WINE_AS, when the caller sets it,
#        then wine.sh), PROGRAM_FILES (the 32-bit Program Files folder, where
#        the folder search looks first) and WORK (a folder of the build
#        tree, removed at exit with the paths in CLEANUP); sources checks.sh
#        and demo_install_checks.sh; skips (77) where the i386 Wine cannot
#        work; makes the prefix (FAIL and 1 where it cannot)
#          --prefix=NAME  the prefix $BUILD/wine/prefix-NAME, not the shared one
#          --user=NAME    with --prefix: the prefix's user (Wine names the
#                         profile after USER), PROFILE its profile folder,
#                         with Documents, Downloads and Desktop folders of
#                         its own and a HOME of its own
#          --gui          sources installer_gui.sh for the window; at exit
#                         ends INSTALLER_PID and the prefix's Wine server
#          --end-server   at exit ends the prefix's Wine server
#          --fresh-server ends a server left running before the first start
#          --no-wine      the arguments, WORK and checks.sh only
#        At exit wine_test_end runs, where the test defines it.
#   skip REASON                  says why the test is skipped and ends with 77
#   run_again_if_stuck SECONDS OUT LOST COMMAND...
#        see the i386 Wine's workarounds below
#   folder_state DIR             every entry below DIR with its kind and mode,
#                                and each file's sum, to compare before and after
#
# The i386 Wine under qemu-user now and then leaves a process stuck with
# nothing running, and qemu can end a server's desktop process; then that
# server maps no window of its programs until it ends. Each workaround
# lives here, with why it is there:
#   1. the prefix's making (wineboot -i, about 30 s) that has not ended within
#      3 minutes waits for ever: ended with its server and made again, up to
#      3 times (make_prefix);
#   2. the warm-up start of each run's server is ended with its server after
#      2 minutes, so the program after it meets a live server (wine_run);
#   3. a wizard that shows no window within START_SECONDS (60 here) met a
#      server whose desktop process is lost: ended with its server and
#      started again, up to 3 times (RESTART_SERVER of start_installer in
#      installer_gui.sh, which also retries Xvfb's refused connections);
#   4. a program that ends in seconds, run under SECONDS limit, is run again
#      after ending its server when it hangs, or when its output matches
#      LOST (a lost desktop shows as a window without a size), up to 3
#      times (run_again_if_stuck: the fault shim's probe, the scale probe);
#   5. where the i386 Wine cannot work at all (not root, binfmt_misc not
#      mountable, its root not made) every 32-bit test is skipped (77), with
#      the reason scripts/wine32.sh check gives (wine_test); the 64-bit-only
#      tests say in tests/windows/CMakeLists.txt why they do not run there.

# wine_run ARCH PREFIX PROGRAM [ARGS...]: see above. It becomes the program
# (exec), so that the caller's process ID is the program's: only wine.sh
# calls it. The first use makes the prefix; later uses wait for it and
# reuse it. Nothing outside PREFIX is touched.
wine_run() {
  local arch=$1 prefix=$2 wine wineserver wine32
  shift 2
  case $arch in
  x64) wine=(/usr/lib/wine/wine64) wineserver=(/usr/lib/wine/wineserver) ;;
  x86)
    wine32=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine32.sh
    wine=(bash "$wine32" wine) wineserver=(bash "$wine32" wineserver)
    ;;
  *)
    echo "wine.sh: unknown architecture $arch" >&2
    return 1
    ;;
  esac
  export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
  # Mono and Gecko are not needed; without this Wine offers to download
  # them. Without its debugger a crashing program ends at once instead of
  # waiting. A caller's own overrides come after these.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
  if [ "${1:-}" = wineserver ]; then
    shift
    exec "${wineserver[@]}" "$@"
  fi
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.made" ] || make_prefix 9>&- || exit
    # One server for the whole run, kept a while between programs, spares
    # every test the server's start-up. Wine's own services start with the
    # first program of a server and live as long as it: started here, with
    # no output of the caller's, so that no test's output stays open behind
    # them and CTest never waits for the server to quit. A start that qemu
    # leaves stuck is ended with its server (workaround 2).
    "${wineserver[@]}" -p30 9>&- </dev/null >/dev/null 2>&1 || true
    timeout 120 "${wine[@]}" cmd /c exit 9>&- </dev/null >/dev/null 2>&1 ||
      [ $? != 124 ] || "${wineserver[@]}" -k 9>&- >/dev/null 2>&1 || true
  ) 9>"$prefix.lock" || return
  exec "${wine[@]}" "$@"
}

# Makes the prefix of wine_run, whose wine, wineserver and prefix it reads
# (workaround 1).
make_prefix() {
  local attempt
  for attempt in 1 2 3; do
    rm -rf "$prefix"
    timeout 180 "${wine[@]}" wineboot -i >/dev/null 2>&1 &&
      timeout 180 "${wineserver[@]}" -w && touch "$prefix/.made" && return 0
    echo "wine.sh: making the prefix $prefix did not end; made again" >&2
    "${wineserver[@]}" -k >/dev/null 2>&1 || true
  done
  return 1
}

skip() {
  echo "skipped: $*"
  exit 77
}

folder_state() {
  (cd "$1" && find . -printf '%y %m %p\n' | sort && find . -type f -exec cksum {} + | sort)
}

# run_again_if_stuck SECONDS OUT LOST COMMAND...: runs COMMAND with its
# output in OUT and its status in STATUS, under a limit of SECONDS (0: none)
# (workaround 4); LOST is an extended pattern of OUT's lines that shows a
# lost server, or empty.
run_again_if_stuck() {
  local seconds=$1 out=$2 lost=$3 attempt
  shift 3
  for attempt in 1 2 3; do
    if [ "$seconds" = 0 ]; then
      "$@" >"$out" 2>&1
    else
      timeout -k 10 "$seconds" "$@" >"$out" 2>&1
    fi
    STATUS=$?
    if [ "$STATUS" = 124 ] || [ "$STATUS" = 137 ]; then
      echo "note: $(basename "${*: -1}") did not end within $seconds s; run again"
    elif [ -n "$lost" ] && grep -Eq "$lost" "$out"; then
      echo "note: $(basename "${*: -1}") ran in a lost Wine server; run again"
    else
      return 0
    fi
    "${WINE[@]}" wineserver -k >/dev/null 2>&1
  done
}

# Ends what the test left running (with wine_test_end, when the test
# defines it, first), then removes WORK and CLEANUP.
end_wine_test() {
  declare -F wine_test_end >/dev/null && wine_test_end
  if [ -n "${INSTALLER_PID:-}" ]; then
    kill -CONT "$INSTALLER_PID" 2>/dev/null
    kill "$INSTALLER_PID" 2>/dev/null
  fi
  [ -z "$END_SERVER" ] || "${WINE[@]}" wineserver -k 2>/dev/null
  [ -z "$KEEP_WORK" ] && rm -rf "$WORK"
  rm -rf "${CLEANUP[@]}"
}

wine_test() {
  local gui= user= name= fresh= no_wine= option
  END_SERVER= KEEP_WORK=
  CLEANUP=()
  while [ "${1#--}" != "$1" ]; do
    option=$1
    shift
    case $option in
    --prefix=*) name=${option#--prefix=} ;;
    --user=*) user=${option#--user=} ;;
    --gui) gui=yes END_SERVER=yes ;;
    --end-server) END_SERVER=yes ;;
    --fresh-server) fresh=yes ;;
    --no-wine) no_wine=yes ;;
    *)
      echo "FAIL: harness.sh: unknown option $option"
      exit 1
      ;;
    esac
  done
  ARCH=$1 SRC=$2 BUILD=$3 GENERATOR=$4
  shift 4
  for option in "$@"; do
    printf -v "${option%%=*}" %s "${option#*=}"
  done
  TREE=$SRC/payload/demo
  SCRIPTS=$SRC/tests/scripts
  PREFIX=$BUILD/wine/prefix${name:+-$name}
  # A run inside a namespace of the test's own (wine_small_disk_test.sh)
  # is given the WORK of the run outside, which removes it.
  if [ -n "${HARNESS_WORK:-}" ]; then
    WORK=$HARNESS_WORK KEEP_WORK=yes
  else
    WORK=$(mktemp -d "$BUILD/$(basename "$0" .sh).XXXXXX")
  fi
  INSTALLER_PID=
  trap end_wine_test EXIT
  . "$SCRIPTS/checks.sh"
  [ -n "$no_wine" ] && return
  . "$SCRIPTS/demo_install_checks.sh"
  [ "$ARCH" = x64 ] || bash "$SRC/scripts/wine32.sh" check || exit 77

  WINE=("${WINE_AS[@]}" bash "$SRC/tests/windows/wine.sh" "$ARCH" "$PREFIX")
  if [ -n "$user" ]; then
    WINE=(env USER="$user" HOME="$BUILD/wine/home-$name" "${WINE[@]}")
    PROFILE=$PREFIX/drive_c/users/$user
    mkdir -p "$BUILD/wine/home-$name"
  fi
  PROGRAM_FILES='Program Files (x86)'
  [ "$ARCH" = x64 ] || PROGRAM_FILES='Program Files'
  if [ -n "$gui" ]; then
    . "$SCRIPTS/installer_gui.sh"
    # Wine starts slower than the Linux program (workaround 3).
    START_SECONDS=60
    RESTART_SERVER=("${WINE[@]}" wineserver -k)
  fi
  [ -z "$fresh" ] || "${WINE[@]}" wineserver -k 2>/dev/null
  # The prefix is made on first use; made here before anything is put into it.
  "${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
    echo "FAIL: no Wine prefix $PREFIX"
    exit 1
  }
  [ -n "$user" ] || return 0
  [ -d "$PROFILE" ] || {
    echo "FAIL: no Wine prefix with the profile $PROFILE"
    exit 1
  }
  # Wine links the profile's Documents, Downloads and Desktop to HOME: with
  # folders of the profile itself they stay valid for every test.
  local folder
  for folder in Documents Downloads Desktop; do
    if [ -L "$PROFILE/$folder" ]; then
      rm "$PROFILE/$folder"
      mkdir "$PROFILE/$folder"
    fi
  done
}
