// file-users-win32.cc -- the program holding a file, as the Restart Manager names it
//
// rstrtmgr.dll is no KnownDLL: it is loaded from the system folder only.
// The Restart Manager is asked by the file's path, which it only reads.

#include "install/file_users.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

#include <restartmanager.h>

#include "core/installer_state.h"
#include "core/system_library.h"

// Answers through one Restart Manager session: the path is made wide, then the session is started,
// given that single file, asked who uses it and ended. A failed lookup, conversion or query gives
// 0, the same as a file nobody holds.
typedef DWORD(WINAPI *RmStartSessionFunction)(DWORD *, DWORD, WCHAR *);
typedef DWORD(WINAPI *RmRegisterResourcesFunction)(DWORD, UINT, LPCWSTR *, UINT,
                                                   RM_UNIQUE_PROCESS *, UINT, LPCWSTR *);
typedef DWORD(WINAPI *RmGetListFunction)(DWORD, UINT *, UINT *, RM_PROCESS_INFO *, LPDWORD);
typedef DWORD(WINAPI *RmEndSessionFunction)(DWORD);

int file_user_name(const char *path, char *name, size_t size) {
  RmStartSessionFunction start = (RmStartSessionFunction)(void (*)(void))system_library_function(
      L"rstrtmgr.dll", "RmStartSession");
  RmRegisterResourcesFunction add =
      (RmRegisterResourcesFunction)(void (*)(void))system_library_function(L"rstrtmgr.dll",
                                                                           "RmRegisterResources");
  RmGetListFunction list =
      (RmGetListFunction)(void (*)(void))system_library_function(L"rstrtmgr.dll", "RmGetList");
  RmEndSessionFunction end = (RmEndSessionFunction)(void (*)(void))system_library_function(
      L"rstrtmgr.dll", "RmEndSession");
  wchar_t wide[PATH_BUFFER_SIZE];
  // The count includes the terminator, so 1 means an empty path and 0 a failed conversion, such as
  // a path too long for the buffer.
  if (!start || !add || !list || !end ||
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, PATH_BUFFER_SIZE) <= 1)
    return 0;
  for (wchar_t *c = wide; *c; c++)
    if (*c == L'/')
      *c = L'\\';
  DWORD session;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
  if (start(&session, 0, key) != ERROR_SUCCESS)
    return 0;
  LPCWSTR files[] = {wide};
  RM_PROCESS_INFO found[1];
  // Room for one program: with two holders RmGetList returns ERROR_MORE_DATA, and the result is 0.
  UINT needed = 0, count = 1;
  DWORD reasons;
  // The last test rejects an empty name (1, the terminator alone) and one that does not fit in
  // size bytes (0).
  int named =
      add(session, 1, files, 0, NULL, 0, NULL) == ERROR_SUCCESS &&
      list(session, &needed, &count, found, &reasons) == ERROR_SUCCESS && count > 0 &&
      WideCharToMultiByte(CP_UTF8, 0, found[0].strAppName, -1, name, (int)size, NULL, NULL) > 1;
  // Runs whatever the chain gave, since a started session has to be ended.
  end(session);
  return named;
}
