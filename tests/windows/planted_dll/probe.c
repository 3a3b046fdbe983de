/* probe.c -- a DLL that leaves a marker when any process loads it: named
   after a DLL the installer must never take from beside itself. The marker
   is NAME.ran for a load by LoadLibrary, NAME.start for a load while the
   process starts, as a dependency of the DLLs the program imports. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  char marker[MAX_PATH + 8];
  DWORD length = GetModuleFileNameA(self, marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return TRUE;
  /* The loader hands DllMain a non-null `reserved` for the DLLs it loads at start. */
  lstrcatA(marker, reserved ? ".start" : ".ran");
  HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return TRUE;
}
