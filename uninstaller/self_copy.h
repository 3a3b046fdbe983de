// self_copy.h -- the uninstaller runs from a copy of itself, so that it can remove its own file
//
// Windows lets no program delete its own running file. As Inno Setup's
// uninstaller does, the program the user starts (the first run) copies
// itself into a new private folder below the temporary folder, starts the
// copy with /SECONDPHASE= naming itself, and waits: the copy does the
// uninstall, hands the first run its exit status, waits for it to end and
// deletes the first run's file. The copy's own file is opened for deletion
// on close and that handle given to the copy, so Windows deletes it when
// the copy ends; its folder, empty a moment later, is removed by the next
// uninstaller run (and at the next restart, where the copy may ask for
// that as an administrator). Linux removes a running program's file as any
// other: there the program runs where it is.

#ifndef PELLIXKIT_UNINSTALLER_SELF_COPY_H
#define PELLIXKIT_UNINSTALLER_SELF_COPY_H

#include "core/installer_state.h"

struct UninstallerOptions;

// @returns 1 if this run must start a copy of itself and wait for it (the
// first run on Windows), 0 if it does the uninstall itself
int runs_from_copy(const UninstallerOptions *options);

// Copies the program into a new private temporary folder, starts the copy
// with the switches of `options` and waits for it.
// @returns the exit status the copy handed over; -1 if it could not be
// made or started (reason in last_error), or ended without one
int run_copy(const UninstallerOptions *options);

// Puts the path of the uninstaller that was started (the original, in the
// copy) into `path` (PATH_BUFFER_SIZE bytes), in the program's form.
// @returns 0, or -1 if it is unknown (reason in last_error)
int started_program(const UninstallerOptions *options, char *path);

// In the copy: hands the first run `status` to exit with, then waits
// (at most about a minute) until it has ended, so that its file can be
// deleted. Where the process may (as an administrator), the copy's file
// and folder are also named for deletion at the next restart, in case
// Windows cannot delete them when the copy ends. Elsewhere nothing.
void end_first_run(const UninstallerOptions *options, int status);

// Deletes the uninstaller's file `name` from the folder entered in
// SLOT_WRITES, trying again for a few seconds while the first run's file
// is still held. (It is never left for Windows to delete at the next
// restart: that deletion would go by the path, which someone who may
// write the folder could lead elsewhere by then.)
// @returns 0 if it is gone, -1 if not
int delete_started_program(const char *name);

#endif
