// folder_lock.h -- one installation at a time into an Arduino folder
//
// Two installers rewriting the same jars would lose each other's members,
// so each run holds a lock on the Arduino folder it holds (folder_below.h),
// taken through that folder's handle and never by its path: on POSIX
// systems a write lock on a lock file in the folder, which only a user who
// may write the folder can take (a process that may not create it locks
// the folder itself, folder-lock-posix.cc); a mutex keyed by the folder's final path
// on Windows. The system drops both when the process ends, so a crash
// never leaves the folder locked.

#ifndef PELLIXKIT_INSTALL_FOLDER_LOCK_H
#define PELLIXKIT_INSTALL_FOLDER_LOCK_H

struct held_folder;

// Takes the lock of the held Arduino folder `root` for this process until
// unlock_arduino_folder or the end of the process; a lock already held by
// this process is released first. A lock that cannot be taken, or a lock
// file that is not a plain file of its own, is a refusal, never a run
// without the lock.
// @returns 0 if the folder is this process's to install into, -1 if not:
// another installation holds it, or it could not be taken (message in
// last_error)
int lock_arduino_folder(const held_folder *root);

// Releases the lock taken by lock_arduino_folder, if any.
void unlock_arduino_folder(void);

#ifdef _WIN32
// Puts the name of the mutex that locks the held folder `root` into `name`
// (64 bytes).
// @returns 0, or -1 if the folder is not held or has no final path
int folder_lock_name(const held_folder *root, char *name);
#endif

// Shared by the platform halves: sets last_error to the refusal for `root`. @returns -1
int folder_lock_refused(const char *root);

#endif
