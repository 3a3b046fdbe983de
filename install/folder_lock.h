// folder_lock.h -- one installation at a time into an Arduino folder
//
// Two installers rewriting the same jars would lose each other's members,
// so each run holds a lock on the Arduino folder it holds (folder_below.h):
// a lock on the file FOLDER_LOCK_FILE at the top of the folder, created or
// opened through the folder's handle, never by its path nor through a
// link, so that every spelling of the folder, and every link to it, meets
// the same file. The file must be open for writing to be locked (a POSIX
// write lock; LockFileEx on Windows) and is created for its creator alone
// (mode 0600; on Windows an access list of the creating user,
// Administrators and SYSTEM), so only a user who may write the folder can
// take the lock, and such a user could spoil an install anyway. A POSIX
// process that may not create the file locks the folder itself
// (folder-lock-posix.cc). The system drops the lock with the process, so a
// crash never leaves the folder locked; the file is removed when the lock
// is let go, and one left by a crash is reused.

#ifndef PELLIXKIT_INSTALL_FOLDER_LOCK_H
#define PELLIXKIT_INSTALL_FOLDER_LOCK_H

struct held_folder;

// Takes the lock of the held Arduino folder `root` for this process until
// unlock_arduino_folder or the end of the process; a lock already held by
// this process is released first. A lock file that cannot be created,
// opened or locked, or that is not a plain file of its own, is a refusal,
// never a run without the lock.
// @returns 0 if the folder is this process's to install into, -1 if not:
// another installation holds it, or it could not be taken (message in
// last_error)
int lock_arduino_folder(const held_folder *root);

// Releases the lock taken by lock_arduino_folder, if any, and removes its
// file.
void unlock_arduino_folder(void);

// The lock file's name at the top of the Arduino folder.
extern const char FOLDER_LOCK_FILE[];

// Shared by the platform halves: sets last_error to the refusal for `root`. @returns -1
int folder_lock_refused(const char *root);

// Shared by the platform halves: sets last_error to say that the lock of
// `root` could not be taken as its lock file is not a plain file of its
// own. @returns -1
int folder_lock_not_plain(const char *root);

#endif
