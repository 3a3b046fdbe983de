// dll_search.cc -- the Windows programs load DLLs from the system folder only
//
// An elevated installer started from a Downloads folder must not run a DLL
// that someone put beside it. The programs import statically only KnownDLLs
// (which Windows always takes from the system), and this restricts every
// later search, FLTK's LoadLibrary calls by bare name among them, to the
// system folder. It runs as a TLS callback: the loader calls it before the
// C runtime starts, so before any static object of FLTK or ours is made.

#include <windows.h>

typedef BOOL(WINAPI *SetDefaultDllDirectoriesFunction)(DWORD);

static void NTAPI restrict_dll_search(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_PROCESS_ATTACH)
    return;
  // Looked up, not imported: Windows 7 has it only with KB2533623. Without
  // it, at least the current folder leaves the search.
  SetDefaultDllDirectoriesFunction set_default_dll_directories =
      (SetDefaultDllDirectoriesFunction)(void (*)(void))GetProcAddress(
          GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (!set_default_dll_directories || !set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32))
    SetDllDirectoryW(L"");
}

// .CRT$XLB sorts before the C runtime's own callback (.CRT$XLC) in the
// program's TLS callback list; "used" keeps it although nothing names it.
extern "C" {
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK dll_search_callback =
    restrict_dll_search;
}
