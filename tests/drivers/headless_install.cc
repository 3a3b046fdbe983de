// headless_install.cc -- a whole install run of the demo payload without the window
//
//   headless_install [--progress | --pause-held | --pause-after=FILE] ARDUINO_DIR
//   headless_install --uninstall-progress ARDUINO_DIR
//
// Sets the state up as the wizard does before "Install" (the folder
// detected, every library ticked, the folder's lock taken) and runs the
// engine's install loop to its end. Tests kill it at chosen moments: with
// --progress it prints the entry count, then the index of each entry as it
// takes it, one per line. With --pause-after, the install watcher stops the
// run once FILE (below the folder) is written; with --pause-held, the run
// stops once the folder is held and locked, before anything is written.
// Either prints "paused" and waits for a line on standard input. Exit
// status: 0 when the run completed, 1 when an entry failed (the message on
// stderr), 2 when the folder is not a supported Arduino folder, 4 when it
// is no longer the folder that was checked, 6 when another installation
// holds it. With --uninstall-progress it removes Pellixkit instead, one
// change at a time: it prints the number of changes, then before each the
// number done, one per line; exit status 0 when the folder is back, 1 when
// a change failed, 11 when the uninstall was refused.

#include <stdio.h>
#include <string.h>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>

#include "arduino/detect_version.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/install_events.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "install/uninstall.h"
#include "libraries/library_page.h"
#include "payload/payload.h"

static const char PAUSE_OPTION[] = "--pause-after=";
static const char *pause_after; // the file whose write pauses the run, or null

// Says "paused" and waits for a line on standard input.
static void pause_run(void) {
  printf("paused\n");
  fflush(stdout);
  char line[16];
  if (!fgets(line, sizeof line, stdin))
    clearerr(stdin);
}

static void pause_once_written(const InstallChange *change) {
  char written[PATH_BUFFER_SIZE];
  snprintf(written, sizeof written, "%s%s", change->folder, change->name);
  if (change->kind == INSTALL_WRITE_FILE && strcmp(written, pause_after) == 0)
    pause_run();
}

static const InstallWatcher pause_watcher = {0, pause_once_written, NULL};

// Removes Pellixkit from the held and locked folder `root`, reporting each change.
// @returns the exit status
static int uninstall_with_progress(const held_folder *root) {
  uninstall_refusal refusal;
  if (uninstall_begin(root, &refusal) != 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 11;
  }
  printf("%d\n", uninstall_total());
  int result;
  do {
    printf("%d\n", uninstall_done());
    fflush(stdout);
    result = uninstall_steps(root, 0);
  } while (result == 0);
  if (result < 0)
    fprintf(stderr, "headless_install: %s\n", get_last_error());
  uninstall_end();
  return result < 0 ? 1 : 0;
}

// Holds and locks `folder` (no release check) and removes Pellixkit from it.
// @returns the exit status
static int uninstall_main(const char *folder) {
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", folder);
  held_folder root;
  if (hold_arduino_folder(state.arduino_dir, NULL, &root) != 0 || lock_arduino_folder(&root) != 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 6;
  }
  return uninstall_with_progress(&root);
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "--uninstall-progress") == 0)
    return uninstall_main(argv[2]);
  int progress = argc == 3 && strcmp(argv[1], "--progress") == 0;
  int pause_held = argc == 3 && strcmp(argv[1], "--pause-held") == 0;
  if (argc == 3 && strncmp(argv[1], PAUSE_OPTION, strlen(PAUSE_OPTION)) == 0)
    pause_after = argv[1] + strlen(PAUSE_OPTION);
  int option = progress || pause_held || pause_after;
  if (argc != 2 + option) {
    fprintf(stderr, "usage: headless_install [--progress | --pause-held | --pause-after=FILE | "
                    "--uninstall-progress] ARDUINO_DIR\n");
    return 2;
  }
  const char *folder = argv[1 + option];
  payload_open();
  create_detection_log();
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", folder);
  if (!detect_arduino_version(state.arduino_dir)) {
    fprintf(stderr, "headless_install: %s is not a supported Arduino folder\n", folder);
    return 2;
  }
  // The libraries page's widgets, as the wizard builds them.
  state.library_all_button = new Fl_Round_Button(0, 0, 10, 10, "All");
  state.library_none_button = new Fl_Round_Button(0, 0, 10, 10, "None");
  state.library_browser = new Fl_Check_Browser(0, 0, 10, 10);
  build_library_list();
  held_folder root;
  if (hold_arduino_folder(state.arduino_dir, checked_identity_for(state.arduino_dir), &root) != 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 4;
  }
  if (lock_arduino_folder(&root) != 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 6;
  }
  if (pause_held)
    pause_run();
  if (pause_after)
    state.install_watcher = &pause_watcher;
  state.install_index = 0;
  if (progress)
    printf("%d\n", payload.count);
  int result;
  do {
    // Reported before the entry, so that a kill on seeing it lands in it or later.
    if (progress) {
      printf("%d\n", state.install_index);
      fflush(stdout);
    }
    // A slice of no time handles one entry (or what the loop does at once).
    result = install_steps(&root, progress ? 0 : 0.01);
  } while (result == 0);
  if (result < 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 1;
  }
  return 0;
}
