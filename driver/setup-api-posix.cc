// setup-api-posix.cc -- POSIX stand-in for the Windows kernel services the driver code uses
//
// Error codes and their texts, the simulated system's folder, and a
// temporary folder private to the process, removed when the process exits.

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/environment.h"
#include "driver/setup_api.h"
#include "driver/simulated_windows.h"

static DWORD last_code; // what GetLastError answers

struct SystemMessage {
  DWORD code;
  const char *text;
};

// The system texts of the codes this stand-in can report.
static const SystemMessage system_messages[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
};

BOOL simulated_fail(DWORD code) {
  last_code = code;
  return 0;
}

DWORD GetLastError(void) {
  return last_code;
}

DWORD simulated_error_from_errno(int err) {
  switch (err) {
  case ENOENT:
  case ENOTDIR:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  default:
    return ERROR_INVALID_DATA;
  }
}

int simulated_path(char *out, size_t size, const char *rel) {
  const char *root = caller_variable("PELLIXKIT_SIMULATED_WINDOWS");
  if (!root || !*root) {
    simulated_fail(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
  }
  int n = snprintf(out, size, "%s/%s", root, rel);
  if (n < 0 || (size_t)n >= size) {
    simulated_fail(ERROR_FILENAME_EXCED_RANGE);
    return -1;
  }
  return 0;
}

DWORD simulated_refusal(const char *name) {
  char path[1024];
  if (simulated_path(path, sizeof path, name) != 0)
    return 0;
  FILE *file = fopen(path, "r");
  if (!file)
    return 0;
  long code = 0;
  if (fscanf(file, "%li", &code) != 1 || code <= 0) {
    fprintf(stderr, "simulated Windows: %s holds no error code, refusing with 5\n", path);
    code = ERROR_ACCESS_DENIED;
  }
  fclose(file);
  return (DWORD)code;
}

DWORD FormatMessageA(DWORD dwFlags, const void *, DWORD dwMessageId, DWORD, char *lpBuffer,
                     DWORD nSize, va_list *) {
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer || nSize == 0)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  for (const SystemMessage &message : system_messages) {
    if (message.code != dwMessageId)
      continue;
    size_t length = strlen(message.text);
    if (length >= nSize)
      return simulated_fail(ERROR_INSUFFICIENT_BUFFER);
    memcpy(lpBuffer, message.text, length + 1);
    return (DWORD)length;
  }
  return simulated_fail(ERROR_FILE_NOT_FOUND);
}

// The process's private temporary folder, "" until made.
static char temp_folder[1024];
// The process that made temp_folder, the only one to remove it: a forked
// child inherits its name, but the folder stays its parent's.
static pid_t temp_folder_owner;

// A folder someone else could have swapped or planted is not ours any more.
static int temp_folder_usable(void) {
  struct stat info;
  if (!temp_folder[0] || lstat(temp_folder, &info) != 0)
    return 0;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  remove(path); // at exit there is no one left to tell
  return 0;
}

// The folder goes when the process exits, with everything written there, so
// that runs leave nothing behind. Only a folder that is still ours is
// removed, and links in it are removed, never followed.
static void remove_temp_folder(void) {
  if (getpid() != temp_folder_owner || !temp_folder_usable())
    return;
  nftw(temp_folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  temp_folder[0] = 0;
}

// Windows hands every user a private temporary folder; the shared /tmp is
// not one, so the stand-in makes a folder of its own there (mode 0700 by
// mkdtemp) once per process, and again only if that one has gone.
DWORD GetTempPathA(DWORD nBufferLength, char *lpBuffer) {
  if (!temp_folder_usable()) {
    const char *parent = caller_variable("TMPDIR");
    if (!parent || parent[0] != '/')
      parent = "/tmp";
    char made[sizeof temp_folder];
    int n = snprintf(made, sizeof made, "%s/pellixkit-XXXXXX", parent);
    temp_folder[0] = 0;
    if (n < 0 || (size_t)n >= sizeof made - 1)
      return simulated_fail(ERROR_FILENAME_EXCED_RANGE);
    if (!mkdtemp(made))
      return simulated_fail(simulated_error_from_errno(errno));
    memcpy(temp_folder, made, n);
    memcpy(temp_folder + n, "/", 2);
    if (!temp_folder_owner)
      atexit(remove_temp_folder);
    temp_folder_owner = getpid();
  }
  size_t length = strlen(temp_folder);
  if (!lpBuffer || length >= nBufferLength)
    return (DWORD)length + 1;
  memcpy(lpBuffer, temp_folder, length + 1);
  return (DWORD)length;
}
