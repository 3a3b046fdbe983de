// setup-api-win32.cc -- the setup functions of DLLs that are no KnownDLLs, loaded from the system
// folder

#include "driver/setup_api.h"

#include "core/system_library.h"

// Each function here finds its system counterpart by name on every call and passes arguments and
// result through unchanged; a failed lookup becomes an ordinary failure value.
typedef BOOL(WINAPI *UpdateDriverFunction)(HWND, LPCSTR, LPCSTR, DWORD, PBOOL);
typedef CONFIGRET(WINAPI *DevNodeStatusFunction)(PULONG, PULONG, DEVINST, ULONG);

BOOL system_update_driver(HWND hwndParent, const char *HardwareId, const char *FullInfPath,
                          DWORD InstallFlags, BOOL *bRebootRequired) {
  // The header's macro renames this function in code but not inside a string, so the lookup asks
  // for the system's own name.
  UpdateDriverFunction update = (UpdateDriverFunction)(void (*)(void))system_library_function(
      L"newdev.dll", "UpdateDriverForPlugAndPlayDevicesA");
  if (!update)
    return FALSE;
  return update(hwndParent, HardwareId, FullInfPath, InstallFlags, bRebootRequired);
}

CONFIGRET system_devnode_status(ULONG *pulStatus, ULONG *pulProblemNumber, DEVINST dnDevInst,
                                ULONG ulFlags) {
  DevNodeStatusFunction status = (DevNodeStatusFunction)(void (*)(void))system_library_function(
      L"cfgmgr32.dll", "CM_Get_DevNode_Status");
  // Neither output is written on this path, so the result must be checked first.
  if (!status)
    return CR_FAILURE;
  return status(pulStatus, pulProblemNumber, dnDevInst, ulFlags);
}
