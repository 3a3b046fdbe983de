// simulated_windows.h -- shared pieces of the POSIX stand-in for the Windows setup services
//
// The stand-in answers from a folder named by PELLIXKIT_SIMULATED_WINDOWS:
//   inf/          the system INF folder, INF files by bare name
//   devices.txt   the devices Windows knows, one per line (device-list-posix.cc)
//   refuse_copy   when present, INF copies fail with the error code it holds
//   refuse_update when present, device updates fail with the error code it holds
// Without the variable it answers as a system without these services; a
// privileged run of a build without test variables ignores it, as it
// ignores TMPDIR (core/environment.h).

#ifndef PELLIXKIT_DRIVER_SIMULATED_WINDOWS_H
#define PELLIXKIT_DRIVER_SIMULATED_WINDOWS_H

#include <stddef.h>

#include "driver/setup_api.h"

// Windows error codes the stand-in reports.
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_PARAMETER 87
#define ERROR_CALL_NOT_IMPLEMENTED 120
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_BAD_SECTION_NAME_LINE 0xE0000001
#define ERROR_LINE_NOT_FOUND 0xE0000102
#define ERROR_NO_SUCH_DEVINST 0xE000020B

// Records `code` for GetLastError.
// @returns 0 (FALSE), so failing calls can end with `return simulated_fail(code);`
BOOL simulated_fail(DWORD code);

// @returns the Windows error code closest to the C library's `err` (an errno value)
DWORD simulated_error_from_errno(int err);

// Builds the path of `rel` inside the simulated system into `out`.
// @returns 0 if done, -1 if there is no simulated system or the path does not
// fit (the code for GetLastError is recorded)
int simulated_path(char *out, size_t size, const char *rel);

// The error code the file `name` of the simulated system holds: the code
// the call it stands for fails with.
// @returns the code, ERROR_ACCESS_DENIED if the file holds none, 0 if there
// is no such file
DWORD simulated_refusal(const char *name);

#endif
