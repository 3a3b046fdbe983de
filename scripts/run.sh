#!/usr/bin/env bash
# Builds the installer around the demo payload and runs it. A sample
# Arduino 1.6.7 is laid out in a demo home folder inside the build tree,
# where the installer's folder search finds it, beside a simulated Windows
# system whose setup services install the driver; the user's own folders
# and system are never touched. Arguments are passed to the installer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# First the packages, so that the virtual display offered below is there.
"$top/scripts/setup.sh"

# Prints the words as one shell command line, quoting those that need it.
shell_line() {
  local word line=
  for word in "$@"; do
    [[ $word =~ ^[-A-Za-z0-9_./:=+@]+$ ]] || word="'${word//\'/\'\\\'\'}'"
    line+="${line:+ }$word"
  done
  printf '%s\n' "$line"
}

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
There is no X display (DISPLAY is not set), so the installer's window
cannot be shown. Run it on a desktop, or under a virtual display:
  $(shell_line xvfb-run -a -s "-screen 0 1024x768x24" "$top/scripts/run.sh" "$@")
MSG
  exit 1
fi

"$top/scripts/build.sh" "$top/build" --target pellixkit-installer

home="$top/build/demo-home"
arduino="$home/Downloads/arduino-1.6.7"
windows="$home/windows"
rm -rf "$arduino" "$windows"
mkdir -p "$home/Documents" "$home/Downloads" "$windows/inf"
python3 "$top/tools/make_sample_arduino.py" "$top/payload/demo" 1.6.7 "$arduino"
echo "Sample Arduino 1.6.7: $arduino"
echo "Simulated Windows, without the driver: $windows"

# The X authority file is found through HOME unless named; keep the user's.
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
HOME="$home" PELLIXKIT_SIMULATED_WINDOWS="$windows" exec "$top/build/pellixkit-installer" "$@"
