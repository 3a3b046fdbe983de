// removal_run.cc -- the uninstaller's removal: the uninstall of its folder, then its entry and file

#include "uninstaller/removal_run.h"

#include <stdio.h>
#include <string.h>

#include "cli/exit_status.h"
#include "install/apps_entry.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "install/shown_path.h"
#include "install/uninstall.h"
#include "uninstaller/self_copy.h"

// Seconds of work between two looks at the window.
static const double SLICE_SECONDS = 0.02;
// Kept files the outcome names; the rest are counted.
enum { KEPT_NAMED = 5 };

// The exit status of each refusal, as pellixkit-install --uninstall ends with it.
static const int REFUSAL_STATUS[] = {
    EXIT_STOPPED,   // UNINSTALL_NOT_REFUSED: a change failed
    EXIT_NO_RECORD, // UNINSTALL_NO_RECORD
    EXIT_STOPPED,   // UNINSTALL_UNREACHABLE
    EXIT_NO_SPACE,  // UNINSTALL_NO_SPACE
    EXIT_IN_USE,    // UNINSTALL_IN_USE
};

// Adds to the outcome's text.
static void add_text(removal_outcome *outcome, const char *text) {
  size_t used = strlen(outcome->text);
  snprintf(outcome->text + used, sizeof outcome->text - used, "%s", text);
}

// The outcome of a removal that brought the folder back: the kept files named.
static void tell_removed(removal_outcome *outcome, const char *shown) {
  snprintf(outcome->text, sizeof outcome->text, "Pellixkit 1.27 was removed from \"%s\".", shown);
  int kept = uninstall_kept_count();
  if (kept > 0)
    add_text(outcome, "\nThese changed since the install and were kept:");
  for (int i = 0; i < kept && i < KEPT_NAMED; i++) {
    add_text(outcome, "\n  ");
    add_text(outcome, uninstall_kept(i));
  }
  if (kept > KEPT_NAMED) {
    char more[64];
    snprintf(more, sizeof more, "\n  and %d more", kept - KEPT_NAMED);
    add_text(outcome, more);
  }
}

// Runs the uninstall's slices in the held folder.
// @returns 1 when done, -1 when a change failed
static int run_slices(const held_folder *root, const char *shown, removal_progress progress) {
  int result = 0;
  while (result == 0) {
    result = uninstall_steps(root, SLICE_SECONDS);
    if (progress)
      progress(shown, uninstall_done(), uninstall_total(), uninstall_current());
  }
  return result;
}

int run_removal(const char *folder, removal_progress progress, removal_outcome *outcome) {
  outcome->back = 0;
  outcome->text[0] = '\0';
  char shown[PATH_BUFFER_SIZE];
  snprintf(shown, sizeof shown, "%s", shown_path(folder));
  if (hold_arduino_folder(folder, NULL, &outcome->root) != 0) {
    snprintf(outcome->text, sizeof outcome->text, "%s", get_last_error());
    return EXIT_STOPPED;
  }
  if (lock_arduino_folder(&outcome->root) != 0) {
    snprintf(outcome->text, sizeof outcome->text, "%s", get_last_error());
    return EXIT_FOLDER_BUSY;
  }
  // This program's own file goes last, once the first run has let it go.
  uninstall_spare(UNINSTALLER_NAME);
  uninstall_refusal refusal = UNINSTALL_NOT_REFUSED;
  int status = EXIT_INSTALLED;
  if (uninstall_begin(&outcome->root, &refusal) != 0) {
    status = REFUSAL_STATUS[refusal];
    snprintf(outcome->text, sizeof outcome->text, "%s\nNothing was changed.", get_last_error());
  } else if (run_slices(&outcome->root, shown, progress) < 0) {
    status = EXIT_STOPPED;
    snprintf(outcome->text, sizeof outcome->text,
             "%s\nThe removal stopped there; start it again to finish it.", get_last_error());
  } else {
    outcome->back = 1;
    tell_removed(outcome, shown);
    if (delete_apps_entry(folder) != 0) {
      add_text(outcome, "\n");
      add_text(outcome, get_last_error());
    }
  }
  uninstall_end();
  return status;
}

void finish_removal(removal_outcome *outcome) {
  if (outcome->root.handle == -1)
    return;
  if (outcome->back && (enter_folder(SLOT_WRITES, &outcome->root, "", 0) != 0 ||
                        delete_started_program(UNINSTALLER_NAME) != 0)) {
    char text[PATH_BUFFER_SIZE + 100];
    snprintf(text, sizeof text, "\n\"%s%s\" could not be deleted; delete it by hand.",
             shown_path(outcome->root.name), UNINSTALLER_NAME);
    add_text(outcome, text);
  }
  unlock_arduino_folder();
  release_arduino_folder(&outcome->root);
}
