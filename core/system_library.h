// system_library.h -- functions of Windows DLLs loaded from the system folder only

#ifndef PELLIXKIT_CORE_SYSTEM_LIBRARY_H
#define PELLIXKIT_CORE_SYSTEM_LIBRARY_H

#include <windows.h>

// The function `name` of the system folder's `dll`, never of a DLL of that
// name elsewhere (beside the program, in the current folder or on PATH).
// Each call loads the DLL once more; it stays loaded until the process ends.
// @returns the function, or null (the reason in GetLastError)
FARPROC system_library_function(const wchar_t *dll, const char *name);

#endif
