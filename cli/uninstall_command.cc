// uninstall_command.cc -- pellixkit-install --uninstall: the Arduino folder back as before
// Pellixkit

#include "cli/uninstall_command.h"

#include <stdio.h>
#include <string.h>

#include "cli/exit_status.h"
#include "cli/install_log.h"
#include "cli/progress.h"
#include "install/apps_entry.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "install/shown_path.h"
#include "install/uninstall.h"

// Progress is shown about this often, as for an install.
static const double SLICE_SECONDS = 0.05;

// The exit status of each refusal before the first change.
static const int REFUSAL_STATUS[] = {
    0,              // UNINSTALL_NOT_REFUSED
    EXIT_NO_RECORD, // UNINSTALL_NO_RECORD
    EXIT_STOPPED,   // UNINSTALL_UNREACHABLE
    EXIT_NO_SPACE,  // UNINSTALL_NO_SPACE
    EXIT_IN_USE,    // UNINSTALL_IN_USE
};

// Says what stopped the uninstall.
// @returns `status`
static int failed(const char *program, int status) {
  fprintf(stderr, "%s: %s\n", program, get_last_error());
  log_event_lines("error", get_last_error());
  return status;
}

// Runs the uninstall over the held and locked folder `root`.
// @returns the exit status
static int uninstall_held(const char *program, const held_folder *root) {
  uninstall_refusal refusal;
  if (uninstall_begin(root, &refusal) != 0)
    return failed(program, REFUSAL_STATUS[refusal]);
  progress_start(uninstall_total(), "Removing", "changes");
  int result = 0;
  while (result == 0) {
    result = uninstall_steps(root, SLICE_SECONDS);
    progress_show(uninstall_done(), uninstall_current());
  }
  progress_end();
  for (int i = 0; i < uninstall_kept_count(); i++) {
    const char *kept = uninstall_kept(i);
    fprintf(stderr, "Kept \"%s\": %s\n", kept,
            kept[0] && kept[strlen(kept) - 1] == '/' ? "a folder the install created that holds "
                                                       "other files now."
                                                     : "it changed since the install wrote it.");
    log_event("kept", "%s", log_text(kept).text);
  }
  if (result < 0) {
    fprintf(stderr, "%s: the uninstall stopped at \"%s\"; run it again to finish it.\n", program,
            uninstall_current());
    return failed(program, EXIT_STOPPED);
  }
  fprintf(stderr, "Removed Pellixkit from \"%s\"", shown_path(root->name));
  if (uninstall_kept_count() > 0)
    fprintf(stderr, "; %d changed places kept (listed above)", uninstall_kept_count());
  fprintf(stderr, ".\n");
  return EXIT_INSTALLED;
}

int run_uninstall(const char *program, const char *dir) {
  held_folder root;
  if (hold_arduino_folder(dir, NULL, &root) != 0)
    return failed(program, EXIT_NO_RECORD);
  if (lock_arduino_folder(&root) != 0) {
    release_arduino_folder(&root);
    return failed(program, EXIT_FOLDER_BUSY);
  }
  int status = uninstall_held(program, &root);
  // The folder is back: its Apps & features entry goes too; one that stays is said.
  if (status == EXIT_INSTALLED && delete_apps_entry(dir) != 0) {
    fprintf(stderr, "%s: %s\n", program, get_last_error());
    log_event_lines("warning", get_last_error());
  }
  uninstall_end();
  unlock_arduino_folder();
  release_arduino_folder(&root);
  return status;
}
