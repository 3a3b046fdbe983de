// folder-lock-win32.cc -- the Arduino folder's install lock, a mutex named after the folder

#include <windows.h>

#include <stdio.h>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"

static HANDLE lock_mutex = NULL; // the owned mutex while the lock is held

// Longest final path looked at, in characters; longer ones are cut, which
// only weakens the key to the path's first 32767 characters.
#define FINAL_PATH_SIZE 32768

// The name is the FNV-1a hash of the folder's final path, upper-cased as
// NTFS compares names, so that every spelling of the folder, and every link
// to it, gives the same name.
int folder_lock_name(const held_folder *root, char *name) {
  // The folder the run holds, never reopened by its path.
  if (root->handle == -1)
    return -1;
  static wchar_t final_path[FINAL_PATH_SIZE];
  DWORD length = GetFinalPathNameByHandleW((HANDLE)root->handle, final_path, FINAL_PATH_SIZE,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= FINAL_PATH_SIZE)
    return -1;
  LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, final_path, (int)length, final_path, (int)length);
  unsigned long long hash = 0xcbf29ce484222325ULL;
  for (DWORD i = 0; i < length; i++) {
    hash ^= final_path[i];
    hash *= 0x100000001b3ULL;
  }
  // Global\: installers in other sessions (another user, a service) meet it too.
  snprintf(name, 64, "Global\\Pellixkit-install-%016llx", hash);
  return 0;
}

// Sets last_error to say that the lock of `root` could not be taken, with
// the system's error `code`.
// @returns -1
static int lock_failed(const char *root, DWORD code) {
  set_error("The install lock of \"%s\" could not be taken (Windows error %lu), so nothing was "
            "installed.  Another program may hold it; try again later.",
            root, (unsigned long)code);
  return -1;
}

int lock_arduino_folder(const held_folder *root) {
  unlock_arduino_folder();
  char name[64];
  if (folder_lock_name(root, name) != 0)
    return lock_failed(root->name, GetLastError());
  // A mutex that someone else made first under a security descriptor that
  // shuts us out, or that cannot be waited on, is a refusal: a run
  // without the lock could interleave with another installer's.
  HANDLE mutex = CreateMutexA(NULL, FALSE, name);
  if (!mutex)
    return lock_failed(root->name, GetLastError());
  // An abandoned mutex (WAIT_ABANDONED) is one whose installer died holding
  // it: it is this process's now, as a free one is.
  DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED) {
    DWORD code = GetLastError();
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? folder_lock_refused(root->name) : lock_failed(root->name, code);
  }
  lock_mutex = mutex;
  return 0;
}

void unlock_arduino_folder(void) {
  if (!lock_mutex)
    return;
  ReleaseMutex(lock_mutex);
  CloseHandle(lock_mutex);
  lock_mutex = NULL;
}
