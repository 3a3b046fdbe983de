// folder-lock-win32.cc -- the Arduino folder's install lock, a mutex named after the folder

#include <windows.h>

#include <stdio.h>

#include "core/installer_state.h"
#include "install/folder_lock.h"

static HANDLE lock_mutex = NULL; // the owned mutex while the lock is held

// Longest final path looked at, in characters; longer ones are cut, which
// only weakens the key to the path's first 32767 characters.
#define FINAL_PATH_SIZE 32768

// The mutex's name in `name` (64 bytes): the FNV-1a hash of the
// folder's final path, upper-cased as NTFS compares names, so that every
// spelling of the folder, and every link to it, gives the same name.
// @returns 0, or -1 if the folder cannot be opened
static int lock_name(const char *root, char *name) {
  // Backup semantics opens a folder; no access is asked beyond its name.
  HANDLE folder = CreateFileA(root, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (folder == INVALID_HANDLE_VALUE)
    return -1;
  static wchar_t final_path[FINAL_PATH_SIZE];
  DWORD length = GetFinalPathNameByHandleW(folder, final_path, FINAL_PATH_SIZE,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(folder);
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

int lock_arduino_folder(const char *root) {
  unlock_arduino_folder();
  char name[64];
  if (lock_name(root, name) != 0)
    return 0;
  HANDLE mutex = CreateMutexA(NULL, FALSE, name);
  if (!mutex)
    return 0;
  // An abandoned mutex (WAIT_ABANDONED) is one whose installer died holding
  // it: it is this process's now, as a free one is.
  DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT) {
    CloseHandle(mutex);
    return folder_lock_refused(root);
  }
  if (waited == WAIT_FAILED) {
    CloseHandle(mutex);
    return 0;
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
