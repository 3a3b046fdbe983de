# installer_gui.sh -- drives the real installer window from outside with xdotool,
# as a person would: wait for the window, wait for a button to be usable,
# click it. Sourced by the GUI script tests and the install benchmark.
#
#   make_sample_home HOME SOURCE_DIR [OPTION...]
#                                    a home folder with Documents and a
#                                    sample Arduino 1.6.7 in Downloads
#   start_installer HOME INSTALLER [ARGS...]
#                                    starts it with that HOME; sets
#                                    INSTALLER_PID and WINDOW; waits
#                                    START_SECONDS (default 10) for the window
#                                    (RESTART_SERVER: see start_installer)
#   wait_usable BUTTON [SECONDS]     until the button is usable (button_usable)
#   wait_unusable BUTTON [SECONDS]   until it is not
#   click BUTTON                     one left click in the button's middle
#   press KEY...                     the keys, typed into the window
#   close_request                    the close box's request to the window
#   wait_file PATH [SECONDS]         until the file exists
#   wait_exit [SECONDS]              until the installer ends; sets EXIT_STATUS
#   install_and_close MARKER         "Install", the version marker, "Done", the end
#   region_sum CROP                  the pixels of a region, once drawn
#   wait_region_change CROP SUM [SECONDS]
#                                    until the region differs from SUM
#   walk_with_keys PAGES             Enter on the first PAGES pages (of welcome,
#                                    driver, folder, libraries)
#   finish_with_keys MARKER          Enter on "Install", the marker, then
#                                    done_with_keys
#   done_with_keys                   Enter on "Done", the end with status 0
#   close_during_run ARDUINO         Escape and a close request while the run works
#   wait_copy_text [SECONDS]         until the copy page shows text where the
#                                    file name or a refusal goes
#                                    (COPY_TEXT_AREA, for wait_region_change)
#   layout_rect NAME                 a rectangle of app/layout.h, "X Y W H";
#                                    WINDOW_W and WINDOW_H the window's size
#   crop NAME [DX DY W H]            that rectangle, or a part of it, as a
#                                    region (WxH+X+Y)
#
# Safe under set -e. Every wait polls with a bound and returns 1 when the
# time runs out; the window is looked for every 0.02 s and files every
# 0.01 s, fine enough for the benchmark.

TITLE="Pellixkit 1.27 Installer"

# layout_rect NAME: "X Y W H" of the rectangle NAME of app/layout.h, the
# wizard's geometry as the program has it.
LAYOUT_H=$(dirname "${BASH_SOURCE[0]}")/../../app/layout.h
layout_rect() {
  sed -n "s/^constexpr LayoutRect $1 = {\([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)};.*/\1 \2 \3 \4/p" \
    "$LAYOUT_H"
}

# crop NAME [DX DY W H]: the rectangle NAME as a region to look at
# (WxH+X+Y), or the W by H part of it at DX, DY from its corner (a text
# within a widget, a label's place measured from its X).
crop() {
  local x y w h
  read -r x y w h < <(layout_rect "$1")
  [ $# -eq 1 ] || {
    x=$((x + $2)) y=$((y + $3)) w=$4 h=$5
  }
  echo "${w}x$h+$x+$y"
}

read -r _ _ WINDOW_W WINDOW_H < <(layout_rect WINDOW_RECT)

# Each button's place in the window: x y w h. The default buttons (Next,
# Install, Done) draw FLTK's return arrow, black even when inactive, in
# their right part, as wide as the button is high but at most a third of
# it: only their label's part is given.
declare -gA BUTTONS
layout_buttons() {
  local button rect kind x y w h
  while read -r button rect kind; do
    read -r x y w h < <(layout_rect "$rect")
    [ "$kind" != default ] || w=$((w - (h < w / 3 ? h : w / 3)))
    BUTTONS[$button]="$x $y $w $h"
  done <<'ROWS'
back BACK_BUTTON
next NEXT_BUTTON default
install NEXT_BUTTON default
cancel CANCEL_BUTTON
done CANCEL_BUTTON default
skip DRIVER_SKIP_BUTTON
none LIBRARY_NONE_BUTTON
help HELP_BUTTON
path_menu PATH_MENU
ROWS
}
layout_buttons

# make_sample_home HOME SOURCE_DIR [OPTION...]: a home with Documents and a
# sample Arduino 1.6.7 of the demo payload in Downloads, made with the
# sample tool's options
make_sample_home() {
  local home=$1 src=$2
  shift 2
  mkdir -p "$home/Documents" &&
    python3 "$src/tools/make_sample_arduino.py" "$@" "$src/payload/demo" 1.6.7 \
      "$home/Downloads/arduino-1.6.7" >/dev/null || {
    echo "FAIL: no sample Arduino in $home"
    return 1
  }
}

# On Linux the installer writes its shown page's accessible tree to the file
# PELLIXKIT_ACCESSIBLE_TREE names (app/accessible-posix.cc): start_installer
# names TREE_FILE, in the caller's WORK folder, and button_usable reads a
# button's state there. The Windows programs under Wine write none, and
# their buttons are read from their drawing.
TREE_FILE=${WORK:+$WORK/accessible-tree}

# The name each button has in the tree: its label.
declare -gA BUTTON_NAMES=([back]=Back [next]=Next [install]=Install [cancel]=Cancel [done]=Done
  [skip]="Skip Driver Install" [none]=None [help]="?")

# Xvfb now and then refuses a connection (EAGAIN) while other clients come
# and go, and the installer then exits at once: such a start is retried.
# Under Wine the refused connection can be that of the server's desktop
# process, or that process can die under qemu: no window of that server's
# programs is mapped again until the server ends. Where the caller sets
# RESTART_SERVER (the command that ends its Wine server), an installer still
# without a window after START_SECONDS is ended with its server, and started
# again.
start_installer() {
  local attempt i
  for attempt in 1 2 3; do
    [ -z "$TREE_FILE" ] || rm -f "$TREE_FILE"
    HOME=$1 PELLIXKIT_ACCESSIBLE_TREE=$TREE_FILE "${@:2}" &
    INSTALLER_PID=$!
    for i in $(seq $((${START_SECONDS:-10} * 50))); do
      WINDOW=$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null | head -n 1 || true)
      [ -n "$WINDOW" ] && return 0
      kill -0 "$INSTALLER_PID" 2>/dev/null || break
      sleep 0.02
    done
    if kill -0 "$INSTALLER_PID" 2>/dev/null; then
      # Still running without a window: not a refused connection.
      [ -n "${RESTART_SERVER+set}" ] || return 1
      echo "note: no window after ${START_SECONDS:-10} s; the Wine server is ended and the start retried"
      kill "$INSTALLER_PID" 2>/dev/null
      "${RESTART_SERVER[@]}" >/dev/null 2>&1 || true
    fi
    wait "$INSTALLER_PID" 2>/dev/null || true
  done
  return 1
}

# A button is usable when it is on the shown page and not unavailable, as
# the tree tells. Without a tree: an active button draws its label in black,
# an inactive one in grey, and a hidden one not at all; it looks inside the
# frame, where only the label is.
button_usable() {
  local x y w h darkest bits
  if [ -n "$TREE_FILE" ] && [ -e "$TREE_FILE" ] && [ -n "${BUTTON_NAMES[$1]:-}" ]; then
    bits=$(awk -F'\t' -v name="${BUTTON_NAMES[$1]}" '$3 == name { print $2; exit }' "$TREE_FILE")
    [ -n "$bits" ] && [ $((16#$bits & 1)) = 0 ]
    return
  fi
  read -r x y w h <<<"${BUTTONS[$1]}"
  darkest=$(import -window "$WINDOW" -crop "$((w - 12))x$((h - 10))+$((x + 6))+$((y + 5))" \
    -colorspace gray -format '%[fx:minima]' info: 2>/dev/null) || return 1
  awk -v d="$darkest" 'BEGIN { exit !(d != "" && d < 0.25) }'
}

wait_usable() {
  local i
  for i in $(seq $((${2:-10} * 10))); do
    button_usable "$1" && return 0
    sleep 0.1
  done
  return 1
}

wait_unusable() {
  local i
  for i in $(seq $((${2:-10} * 10))); do
    button_usable "$1" || return 0
    sleep 0.1
  done
  return 1
}

click() {
  local x y w h attempt
  read -r x y w h <<<"${BUTTONS[$1]}"
  for attempt in 1 2 3 4 5; do
    xdotool mousemove --window "$WINDOW" $((x + w / 2)) $((y + h / 2)) click 1 2>/dev/null &&
      return 0
    sleep 0.05
  done
  return 1
}

press() {
  xdotool windowfocus --sync "$WINDOW" key "$@" 2>/dev/null
}

close_request() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$WINDOW"
}

wait_file() {
  local i
  for i in $(seq $((${2:-10} * 100))); do
    [ -e "$1" ] && return 0
    sleep 0.01
  done
  return 1
}

wait_exit() {
  local i
  for i in $(seq $((${1:-10} * 10))); do
    if ! kill -0 "$INSTALLER_PID" 2>/dev/null; then
      wait "$INSTALLER_PID" && EXIT_STATUS=0 || EXIT_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Clicks through the wizard up to the copy page: welcome, driver (skipped),
# folder, libraries. @returns 1 naming the page where a button stayed unusable
walk_to_copy_page() {
  local step
  for step in next skip next next; do
    wait_usable "$step" || {
      echo "\"$step\" never became usable"
      return 1
    }
    click "$step"
  done
  wait_usable install || {
    echo "\"Install\" never became usable"
    return 1
  }
}

# Clicks "Install" on the copy page, waits for the version marker MARKER,
# clicks "Done" and waits for the installer to end with status 0.
# @returns 1, saying which step did not come
install_and_close() {
  click install
  wait_file "$1" 60 || {
    echo "the version marker never appeared"
    return 1
  }
  wait_usable done 20 || {
    echo "\"Done\" never became usable"
    return 1
  }
  click done
  wait_exit 20 || {
    echo "the installer did not end after \"Done\""
    return 1
  }
  INSTALLER_PID=
  [ "${EXIT_STATUS:-1}" = 0 ] || {
    echo "exit status ${EXIT_STATUS:-none}, want 0"
    return 1
  }
}

# The window's pixels in the region CROP (WxH+X+Y), as a sum, once two
# looks 0.05 s apart agree: a drawing under way is not taken for a page.
region_sum() {
  local sum last= _
  for _ in $(seq 100); do
    sum=$(import -window "$WINDOW" -crop "$1" rgb:- 2>/dev/null | cksum)
    [ "$sum" = "$last" ] && break
    last=$sum
    sleep 0.05
  done
  echo "$sum"
}

# wait_region_change CROP SUM [SECONDS]: until the region's pixels differ from SUM
wait_region_change() {
  local i
  for i in $(seq $((${3:-20} * 10))); do
    [ "$(region_sum "$1")" != "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# The page above the button row, and its title.
PAGE_AREA=${WINDOW_W}x$(layout_rect FOOTER_RULE | cut -d' ' -f2)+0+0
TITLE_AREA=$(crop HEADER_BACKGROUND)

# Presses Enter on each of the first $1 pages from the welcome page on, once
# its "Next" is usable, and waits for what the key changed before it looks
# again. When the driver page's "Next" (install the driver) fails, the page
# stays with the failure: Shift+Tab twice (from "Next" over "Back") and
# Space take "Skip Driver Install", as a user of the keys would.
# @returns 1 naming the page where "Next" stayed unusable or Enter did nothing
walk_with_keys() {
  local page page_sum title_sum
  for page in welcome driver folder libraries; do
    [ "$1" -gt 0 ] || return 0
    set -- $(($1 - 1))
    wait_usable next 60 || {
      echo "\"Next\" never became usable on the $page page"
      return 1
    }
    page_sum=$(region_sum "$PAGE_AREA")
    title_sum=$(region_sum "$TITLE_AREA")
    press Return
    wait_region_change "$PAGE_AREA" "$page_sum" 60 || {
      echo "Enter on the $page page changed nothing"
      return 1
    }
    if [ "$page" = driver ] && [ "$(region_sum "$TITLE_AREA")" = "$title_sum" ]; then
      echo "the driver was not installed; skipped with Shift+Tab and Space"
      press shift+Tab shift+Tab space
      wait_region_change "$TITLE_AREA" "$title_sum" 20 || {
        echo "Shift+Tab and Space did not skip the driver"
        return 1
      }
    fi
  done
}

# Enter on "Install", waits for the version marker MARKER, Enter on "Done",
# and waits for the installer to end with status 0.
# @returns 1, saying which step did not come
finish_with_keys() {
  wait_usable install 20 || {
    echo "\"Install\" never became usable"
    return 1
  }
  press Return
  wait_file "$1" 60 || {
    echo "the version marker never appeared"
    return 1
  }
  done_with_keys
}

# Enter on "Done" once usable; waits for the installer to end with status 0.
# @returns 1, saying which step did not come
done_with_keys() {
  wait_usable done 20 || {
    echo "\"Done\" never became usable"
    return 1
  }
  press Return
  wait_exit 20 || {
    echo "the installer did not end after Enter on \"Done\""
    return 1
  }
  INSTALLER_PID=
  [ "${EXIT_STATUS:-1}" = 0 ] || {
    echo "exit status ${EXIT_STATUS:-none}, want 0"
    return 1
  }
}

# On the copy page: with the installer frozen, Enter on "Install" and
# Escape, then a close request, then lets it go on. FLTK on X reads the
# three together, starts the run on the first and meets the other two while
# the run works, before its first slice. Windows (and so Wine) takes a
# posted close before waiting input: with CLOSE_AFTER_START set, the close
# request is sent only once the run has written a file, the installer
# frozen again. The installer must then still be there when the version
# marker (written last) comes.
# @returns 0 if the run outlived them; 1, saying why, if the installer
# ended, the run ended before the close request or the marker never came
close_during_run() {
  local arduino=$1 stamp written=
  wait_usable install 20 || {
    echo "\"Install\" never became usable"
    return 1
  }
  stamp=$(mktemp)
  kill -STOP "$INSTALLER_PID"
  press Return
  press Escape
  if [ -n "${CLOSE_AFTER_START:-}" ]; then
    kill -CONT "$INSTALLER_PID"
    for _ in $(seq 2000); do
      written=$(find "$arduino" -type f -newer "$stamp" -print -quit)
      [ -n "$written" ] && break
      sleep 0.01
    done
    kill -STOP "$INSTALLER_PID"
    if [ -z "$written" ] || [ -e "$arduino/lib/pellixkit.txt" ]; then
      kill -CONT "$INSTALLER_PID"
      rm -f "$stamp"
      echo "the run wrote no file, or ended before the close request"
      return 1
    fi
  fi
  rm -f "$stamp"
  close_request
  kill -CONT "$INSTALLER_PID"
  wait_file "$arduino/lib/pellixkit.txt" 60 || {
    echo "the version marker never appeared"
    return 1
  }
  # The run's end shows "Done"; an installer that took the close request
  # ends instead.
  wait_usable done 20 || true
  kill -0 "$INSTALLER_PID" 2>/dev/null || {
    echo "the installer ended during its run"
    return 1
  }
}

# Where the copy page shows the room needed before the run, then the file
# names, a refusal or the failure text.
COPY_TEXT_AREA=$(crop COPY_FILE_BOX)

# @returns 0 if the copy page shows text where the file name or failure goes
copy_text_shown() {
  local darkest
  darkest=$(import -window "$WINDOW" -crop "$COPY_TEXT_AREA" -colorspace gray \
    -format '%[fx:minima]' info: 2>/dev/null) || return 1
  awk -v d="$darkest" 'BEGIN { exit !(d != "" && d < 0.25) }'
}

# wait_copy_text [SECONDS]: waits (default 10 s) until copy_text_shown.
# @returns 1 if no text came in time
wait_copy_text() {
  local _
  for _ in $(seq $((${1:-10} * 10))); do
    copy_text_shown && return 0
    sleep 0.1
  done
  return 1
}
