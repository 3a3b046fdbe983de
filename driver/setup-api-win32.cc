// setup-api-win32.cc -- the setup functions of DLLs that are no KnownDLLs, loaded from the system
// folder

#include "driver/setup_api.h"

#include <wchar.h>

typedef BOOL(WINAPI *UpdateDriverFunction)(HWND, LPCSTR, LPCSTR, DWORD, PBOOL);
typedef CONFIGRET(WINAPI *DevNodeStatusFunction)(PULONG, PULONG, DEVINST, ULONG);

// @returns `function` of the system's `dll`, or null (the reason in
// GetLastError); each DLL stays loaded until the process ends
static FARPROC system_function(const wchar_t *dll, const char *function) {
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
  return module ? GetProcAddress(module, function) : NULL;
}

BOOL system_update_driver(HWND hwndParent, const char *HardwareId, const char *FullInfPath,
                          DWORD InstallFlags, BOOL *bRebootRequired) {
  UpdateDriverFunction update = (UpdateDriverFunction)(void (*)(void))system_function(
      L"newdev.dll", "UpdateDriverForPlugAndPlayDevicesA");
  if (!update)
    return FALSE;
  return update(hwndParent, HardwareId, FullInfPath, InstallFlags, bRebootRequired);
}

CONFIGRET system_devnode_status(ULONG *pulStatus, ULONG *pulProblemNumber, DEVINST dnDevInst,
                                ULONG ulFlags) {
  DevNodeStatusFunction status = (DevNodeStatusFunction)(void (*)(void))system_function(
      L"cfgmgr32.dll", "CM_Get_DevNode_Status");
  if (!status)
    return CR_FAILURE;
  return status(pulStatus, pulProblemNumber, dnDevInst, ulFlags);
}
