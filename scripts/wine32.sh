#!/usr/bin/env bash
# An i386 Wine for the 32-bit Windows programs on this 64-bit machine, which
# cannot run 32-bit code itself: a Debian 12 i386 root with Wine in it, its
# programs run by qemu-user through binfmt_misc.
#   scripts/wine32.sh setup     makes the root once per machine (and installs
#                               the host packages); ends 0 when usable
#   scripts/wine32.sh check     ends 0 when usable, without making anything
#   scripts/wine32.sh wine [--in=FOLDER] PROGRAM [ARGS...]
#                               stands in for /usr/lib/wine/wine64: runs
#                               PROGRAM under the i386 Wine with the caller's
#                               WINEPREFIX, in FOLDER (a Windows folder such
#                               as 'C:\Program Files', or a Unix one; by
#                               default the current folder)
#   scripts/wine32.sh wineserver [ARGS...]
#                               stands in for /usr/lib/wine/wineserver
# Where it cannot work, setup and check print the reason and end with 77.
#
# The root lives in the cache outside the clone, in a folder named by a hash
# of what it holds; it is made under a temporary name and renamed when
# complete, so a half-made root is never used. Each run mounts what Wine
# needs into the root inside a mount namespace of its own (unshare -m): the
# mounts go when the run and the Wine server it started end.
#
# qemu 7.2 leaves the trap number of a fault at -1, and Wine then turns even
# a handled access violation into a crash; tools/wine32_trapno.c, preloaded
# into every process of the root, fills it in. PELLIXKIT_WINE32_SHIM=off
# leaves it out (the test that shows it is needed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${PELLIXKIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellixkit}
suite=bookworm
# Wine with its preloader (without it every start takes minutes under
# qemu), the X libraries Wine loads at run time, and a font.
packages=(wine wine32 wine32-preloader libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1
  libxcomposite1 libxfixes3 libxxf86vm1 fonts-dejavu-core)
shim_source=$top/tools/wine32_trapno.c
shim=/usr/local/lib/pellixkit/wine32_trapno.so
key=$({
  echo "$suite i386 minbase ${packages[*]}"
  cat "$shim_source"
} | sha256sum | cut -c1-16)
root=$cache/wine32-$key
# The i386 ELF header as qemu's own binfmt configuration matches it.
binfmt_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
binfmt_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

unusable() {
  echo "The 32-bit Windows tests cannot run: $*"
  exit 77
}

# Makes qemu-i386 run i386 programs in the mount namespace it runs in:
# mounts binfmt_misc there unless it is, and registers qemu-i386 unless an
# entry is there. Some kernels give each mount of binfmt_misc entries of its
# own, which end with the namespace, so every namespace that starts i386
# programs runs this first. The F flag opens the interpreter now, so that it
# runs inside the root, which has no qemu. Ends 2, 3 or 4 where it cannot.
binfmt_script="
  [ -e /proc/sys/fs/binfmt_misc/register ] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || exit 2
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] ||
    printf '%s' ':qemu-i386:M::$binfmt_magic:$binfmt_mask:/usr/bin/qemu-i386-static:F' \\
      >/proc/sys/fs/binfmt_misc/register 2>/dev/null || exit 3
  grep -qx 'flags: .*F.*' /proc/sys/fs/binfmt_misc/qemu-i386 &&
    grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 || exit 4
"

# Whether i386 programs start in a namespace of their own: qemu registered,
# and with a root, its /bin/true run.
check_binfmt() {
  [ -x /usr/bin/qemu-i386-static ] || unusable "qemu-user-static is not installed"
  unshare -m bash -c "$binfmt_script"'
    [ -z "$1" ] || chroot "$1" /bin/true 2>/dev/null || exit 5' check_binfmt "${1:-}" ||
    case $? in
    2) unusable "binfmt_misc cannot be mounted here" ;;
    3) unusable "registering qemu-i386 with binfmt_misc was refused" ;;
    4) unusable "binfmt_misc's qemu-i386 entry is disabled or lacks the F flag" ;;
    *) unusable "i386 programs do not start through qemu-i386" ;;
    esac
}

# @returns the host's Debian mirror for the suite, as apt is configured
mirror() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null |
    awk -v s="$suite" '$2 == s && $3 == "main" { print $1; found = 1; exit }
      END { if (!found) print "http://deb.debian.org/debian" }'
}

# Runs COMMAND... chrooted into DIR, with /proc, /dev, /sys and /tmp (the X
# display's socket and authority, and Wine's server sockets) and each folder
# in SHARED (colon-separated) mounted at the same place; in a mount
# namespace of its own, so that the mounts go with its processes. Each step
# replaces the one before (exec), so that COMMAND keeps the caller's process:
# a signal to it reaches the Windows program.
#   [SHARED=...] exec unshare -m --propagation private bash -c "$in_root" in_root DIR COMMAND...
in_root=$binfmt_script'
  set -e
  dir=$1
  shift
  mount -t proc proc "$dir/proc"
  for d in /dev /sys /tmp; do mount --rbind "$d" "$dir$d"; done
  IFS=: read -ra shared <<<"${SHARED:-}"
  for d in "${shared[@]}"; do
    [ -n "$d" ] || continue
    mkdir -p "$dir$d"
    mount --rbind "$d" "$dir$d"
  done
  exec chroot "$dir" "$@"'

make_root() {
  local tmp=$root.tmp.$$
  # What a run that ended early left; never across into a file system
  # mounted below it.
  rm -rf --one-file-system "$root".tmp.*
  echo "Making the i386 Wine in $root (once per machine; about 6 minutes)"
  # In a mount namespace of its own, so that the mounts debootstrap makes in
  # the root cannot outlive it.
  unshare -m --propagation private bash -c "$binfmt_script"'exec debootstrap "$@"' debootstrap \
    --arch=i386 --variant=minbase "$suite" "$tmp" "$(mirror)" >"$tmp.log" 2>&1 ||
    unusable "debootstrap failed, see $tmp.log"
  unshare -m --propagation private bash -c "$in_root" in_root "$tmp" \
    env DEBIAN_FRONTEND=noninteractive PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@" &&
      apt-get clean' sh "${packages[@]}" >>"$tmp.log" 2>&1 ||
    unusable "installing Wine into the i386 root failed, see $tmp.log"
  mkdir -p "$tmp$(dirname "$shim")"
  i686-linux-gnu-gcc -O2 -Wall -shared -fPIC -o "$tmp$shim" "$shim_source" -ldl
  mv "$tmp.log" "$tmp/wine32-setup.log"
  mv "$tmp" "$root"
}

setup() {
  [ "$(id -u)" -eq 0 ] || unusable "they need root (mounts, chroot, binfmt_misc)"
  "$top/scripts/setup.sh" --wine32
  check_binfmt
  mkdir -p "$cache"
  (
    flock 9
    [ -d "$root" ] || make_root
  ) 9>"$root.lock"
  check
}

check() {
  [ "$(id -u)" -eq 0 ] || unusable "they need root (mounts, chroot, binfmt_misc)"
  [ -d "$root" ] || unusable "no i386 Wine in $root (scripts/wine32.sh setup makes it)"
  check_binfmt "$root"
}

# Runs one of the root's Wine programs with the caller's environment, in
# the folder FOLDER, sharing the clone, the prefix and the program's folder.
run_wine() {
  local folder=$1 program=$2
  shift 2
  local prefix=${WINEPREFIX:-$HOME/.wine} shared=$top extra
  mkdir -p "$prefix"
  prefix=$(realpath "$prefix")
  local program_folder=/
  [ ! -e "${1:-}" ] || program_folder=$(dirname "$(realpath "$1")")
  for extra in "$prefix" "$program_folder" "$folder"; do
    case $extra in
    / | "$top" | "$top"/* | /tmp | /tmp/*) ;;
    *) [ -d "$extra" ] && shared+=:$extra ;;
    esac
  done
  local preload=$shim
  [ "${PELLIXKIT_WINE32_SHIM:-on}" != off ] || preload=
  SHARED=$shared exec unshare -m --propagation private bash -c "$in_root" in_root "$root" \
    env -u LD_LIBRARY_PATH WINEPREFIX="$prefix" \
    LD_PRELOAD="$preload" PATH=/usr/lib/wine:/usr/bin:/bin \
    sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" "$program" "$@"
}

# @returns the Unix folder of FOLDER: a drive's path is looked up in the prefix
unix_folder() {
  case $1 in
  [A-Za-z]:\\* | [A-Za-z]:)
    local drive rest
    drive=$(printf '%s' "${1:0:1}" | tr A-Z a-z)
    rest=${1:2}
    printf '%s/dosdevices/%s:%s' "${WINEPREFIX:-$HOME/.wine}" "$drive" "${rest//\\//}"
    ;;
  *) realpath -m "$1" ;;
  esac
}

command=${1:-}
shift || true
case $command in
setup) setup ;;
check) check ;;
wine | wineserver)
  folder=$PWD
  case ${1:-} in --in=*)
    folder=$(unix_folder "${1#--in=}")
    shift
    ;;
  esac
  [ -d "$root" ] || unusable "no i386 Wine in $root (scripts/wine32.sh setup makes it)"
  run_wine "$folder" "/usr/lib/wine/$command" "$@"
  ;;
*)
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 1
  ;;
esac
