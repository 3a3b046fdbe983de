// folder-lock-win32.cc -- the Arduino folder's install lock, a locked file in the held folder
//
// The lock is LockFileEx on ".pellixkit-install.lock" at the top of the
// held Arduino folder, created or opened relative to the folder's handle
// (never by a path, never through a reparse point) and taken only when it
// is a plain file with one name. A missing file is created with a
// protected access list of the creating user, Administrators and SYSTEM,
// and the file is opened for writing: a user who may not write the folder
// can neither create it nor open the one an installer made, so cannot hold
// the lock and make installs refuse. Whoever may write the folder may
// install, and could spoil an install anyway. The file is removed when the
// lock is let go; after a crash it stays, empty, and the next run reuses
// it.

#include <windows.h>

#include "core/private_descriptor.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "install/shown_path.h"

// Tries to take the lock before giving up: each try that finds the file
// being removed by the installer that held it starts again with a new one.
enum { LOCK_TRIES = 16 };

static HANDLE lock_file = INVALID_HANDLE_VALUE; // the locked file while the lock is held

// Sets last_error to say that the lock file of `root` could not be `what`
// ("created or opened", "locked"), with the system's error `code`.
// @returns -1
static int lock_file_failed(const char *root, const char *what, DWORD code) {
  set_error("The install lock of \"%s\" could not be taken: \"%s%s\" could not be %s (Windows "
            "error %lu).  Nothing was installed.",
            shown_path(root), shown_path(root), FOLDER_LOCK_FILE, what, (unsigned long)code);
  return -1;
}

// One try at the lock file of the held folder `root`, which is created
// with the security descriptor `security` when missing.
// @returns 0 if locked (the file in lock_file), 1 to try again, -1 if
// refused (reason in last_error)
static int try_lock_file(const held_folder *root, PSECURITY_DESCRIPTOR security) {
  below_file kind = BELOW_FILE_FAILED;
  intptr_t opened = -1;
  if (open_file_in_root(root, FOLDER_LOCK_FILE, security, &kind, &opened) != 0) {
    DWORD code = GetLastError();
    return code == ERROR_DELETE_PENDING ? 1
                                        : lock_file_failed(root->name, "created or opened", code);
  }
  if (kind != BELOW_FILE_OK)
    return folder_lock_not_plain(root->name);
  HANDLE file = (HANDLE)opened;
  OVERLAPPED start = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
    DWORD code = GetLastError();
    CloseHandle(file);
    return code == ERROR_LOCK_VIOLATION ? folder_lock_refused(root->name)
                                        : lock_file_failed(root->name, "locked", code);
  }
  // The installer before us may have let the file go after we opened it:
  // it is being removed, and the lock is on the file at the name or on none.
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    DWORD code = GetLastError();
    CloseHandle(file);
    return lock_file_failed(root->name, "locked", code);
  }
  if (standard.DeletePending) {
    CloseHandle(file);
    return 1;
  }
  lock_file = file;
  return 0;
}

int lock_arduino_folder(const held_folder *root) {
  unlock_arduino_folder();
  if (root->handle == -1) {
    set_error("The install lock of \"%s\" could not be taken: the folder is not held.",
              shown_path(root->name));
    return -1;
  }
  PSECURITY_DESCRIPTOR security = private_descriptor(L"");
  if (!security)
    return lock_file_failed(root->name, "created or opened", GetLastError());
  int tried = 1;
  for (int attempt = 0; tried == 1 && attempt < LOCK_TRIES; attempt++)
    tried = try_lock_file(root, security);
  LocalFree(security);
  // Still being removed after every try: its installer is letting it go.
  return tried == 1 ? folder_lock_refused(root->name) : tried;
}

void unlock_arduino_folder(void) {
  if (lock_file == INVALID_HANDLE_VALUE)
    return;
  // Removed while still locked: an installer that opened it meanwhile
  // finds it being removed and tries anew.
  FILE_DISPOSITION_INFO disposition = {TRUE};
  SetFileInformationByHandle(lock_file, FileDispositionInfo, &disposition, sizeof disposition);
  OVERLAPPED start = {};
  UnlockFileEx(lock_file, 0, 1, 0, &start);
  CloseHandle(lock_file);
  lock_file = INVALID_HANDLE_VALUE;
}
