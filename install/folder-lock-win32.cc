// folder-lock-win32.cc -- the Arduino folder's install lock with LockFileEx

#include <windows.h>

#include "core/installer_state.h"
#include "install/folder_lock.h"

static HANDLE lock_file = INVALID_HANDLE_VALUE; // the open lock file while the lock is held

static const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int lock_arduino_folder(const char *root) {
  unlock_arduino_folder();
  char path[PATH_BUFFER_SIZE];
  if (folder_lock_path(root, path) != 0)
    return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, SHARE_ALL, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  // A lock file made by another user may be readable only; it locks all the same.
  if (file == INVALID_HANDLE_VALUE)
    file = CreateFileA(path, GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       NULL);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  OVERLAPPED whole = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    DWORD code = GetLastError();
    CloseHandle(file);
    return code == ERROR_LOCK_VIOLATION ? folder_lock_refused(root) : 0;
  }
  lock_file = file;
  return 0;
}

void unlock_arduino_folder(void) {
  if (lock_file == INVALID_HANDLE_VALUE)
    return;
  CloseHandle(lock_file);
  lock_file = INVALID_HANDLE_VALUE;
}
