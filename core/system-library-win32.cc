// system-library-win32.cc -- functions of Windows DLLs loaded from the system folder only

#include "core/system_library.h"

#include <wchar.h>

FARPROC system_library_function(const wchar_t *dll, const char *name) {
  HMODULE module = LoadLibraryExW(dll, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Windows 7 without KB2533623 knows no search flags: name the system
    // folder's copy in full instead.
    wchar_t path[MAX_PATH];
    UINT len = GetSystemDirectoryW(path, MAX_PATH);
    if (len == 0 || len + 1 + wcslen(dll) >= MAX_PATH)
      return NULL;
    path[len] = L'\\';
    wcscpy(path + len + 1, dll);
    module = LoadLibraryW(path);
  }
  return module ? GetProcAddress(module, name) : NULL;
}
