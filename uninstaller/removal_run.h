// removal_run.h -- the uninstaller's removal: the uninstall of its folder, then its entry and file

#ifndef PELLIXKIT_UNINSTALLER_REMOVAL_RUN_H
#define PELLIXKIT_UNINSTALLER_REMOVAL_RUN_H

#include "install/folder_below.h"

// What a removal did, for the window and the output.
struct removal_outcome {
  held_folder root;                // the folder, held until finish_removal
  int back;                        // 1 once the folder is as before the install
  char text[PATH_BUFFER_SIZE * 6]; // what the user is told: removed, the kept files, or why not
};

// Shows how far a removal got: `done` of `total` changes, the last one on
// `current` (a path below `folder`, as shown).
typedef void (*removal_progress)(const char *folder, int done, int total, const char *current);

// Holds the Arduino folder `folder` (ending with "/"), takes its lock (both
// kept until finish_removal) and
// runs its uninstall (install/uninstall.h), telling `progress` (when
// given) after each slice; the uninstaller's own file is left for
// finish_removal. Once the folder is back, its Apps & features entry is
// deleted (a failure to do so is told, and changes no status).
// @returns the exit status, as pellixkit-install --uninstall's
int run_removal(const char *folder, removal_progress progress, removal_outcome *outcome);

// Once the first run has ended: deletes the uninstaller's file when the
// folder is back (saying so in the outcome when it cannot), then lets the
// folder and its lock go.
void finish_removal(removal_outcome *outcome);

#endif
