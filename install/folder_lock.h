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
// such a run fails there on its own. A folder that is not the one the
// release check accepted under that path is refused (folder_below.h); on
// Windows a lock that cannot be created or waited on is refused too.
// @returns 0 if the folder is this process's to install into, -1 if not:
// another installation holds it, or it could not be taken (message in
// last_error)
int lock_arduino_folder(const char *root);

// Releases the lock taken by lock_arduino_folder, if any.
void unlock_arduino_folder(void);

#ifdef _WIN32
// Puts the name of the mutex that locks the folder `root` into `name` (64
// bytes).
// @returns 0, or -1 if the folder cannot be opened
int folder_lock_name(const char *root, char *name);
#endif

// Shared by the platform halves: sets last_error to the refusal for `root`. @returns -1
int folder_lock_refused(const char *root);

#endif
