// headless_install.cc -- a whole install run of the demo payload without the window
//
//   headless_install [--progress] ARDUINO_DIR
//
// Sets the state up as the wizard does before "Install" (the folder
// detected, every library ticked) and runs the engine's install loop to its
// end. Tests kill it at chosen moments: with --progress it prints the entry
// count, then the index of each entry as it takes it, one per line. Exit
// status: 0 when the run completed, 1 when an entry failed (the message on
// stderr), 2 when the folder is not a supported Arduino folder.

#include <stdio.h>
#include <string.h>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>

#include "arduino/detect_version.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "libraries/library_page.h"
#include "payload/payload.h"

int main(int argc, char **argv) {
  int progress = argc == 3 && strcmp(argv[1], "--progress") == 0;
  if (argc != 2 + progress) {
    fprintf(stderr, "usage: headless_install [--progress] ARDUINO_DIR\n");
    return 2;
  }
  const char *folder = argv[1 + progress];
  payload_fixup();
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
    result = install_steps(state.arduino_dir, progress ? 0 : 0.01);
  } while (result == 0);
  if (result < 0) {
    fprintf(stderr, "headless_install: %s\n", get_last_error());
    return 1;
  }
  return 0;
}
