// folder_lock.h -- one installation at a time into an Arduino folder
//
// Two installers rewriting the same jars would lose each other's members,
// so each run holds a lock on the folder itself: flock on the folder's own
// descriptor on POSIX systems, a named mutex keyed by the folder's final path on
// Windows. Neither leaves a file in the folder, and the system drops both
// when the process ends, so a crash never leaves the folder locked.

#ifndef PELLIXKIT_INSTALL_FOLDER_LOCK_H
#define PELLIXKIT_INSTALL_FOLDER_LOCK_H

// Takes the lock of Arduino folder `root` (ending with "/") for this
// process until unlock_arduino_folder or the end of the process; a lock
// already held by this process is released first. A folder that cannot be
// opened is taken without a lock: no install can write into it either, so
// such a run fails there on its own.
// @returns 0 if the folder is this process's to install into, -1 if another
// installation holds it (message in last_error)
int lock_arduino_folder(const char *root);

// Releases the lock taken by lock_arduino_folder, if any.
void unlock_arduino_folder(void);

// Shared by the platform halves: sets last_error to the refusal for `root`. @returns -1
int folder_lock_refused(const char *root);

#endif
