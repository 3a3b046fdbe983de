// log-file-win32.cc -- the --log file opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), checked,
// then emptied

#include "cli/log_file.h"

#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include "install/last_error.h"

// Opens or creates the file with its content kept, runs the checks on the handle, and empties it
// as the last link of that chain; a refusal falls through to one shared cleanup and message.
FILE *create_log_file(const char *path) {
  HANDLE handle =
      CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (handle == INVALID_HANDLE_VALUE) {
    set_error("Unable to write the log file \"%s\".", path);
    return NULL;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const char *refusal = NULL;
  // The first test that matches decides the message. SetEndOfFile comes last because it cuts the
  // file at the handle's position, 0 after opening.
  if (!GetFileInformationByHandle(handle, &info) || GetFileType(handle) != FILE_TYPE_DISK)
    refusal = "The log file \"%s\" is not a plain file.";
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    refusal = "The log file \"%s\" is a link, which the installer does not follow.";
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    refusal = "The log file \"%s\" is not a plain file.";
  else if (info.nNumberOfLinks != 1)
    refusal = "The log file \"%s\" has more than one hard link, so the installer leaves it alone.";
  else if (!SetEndOfFile(handle))
    refusal = "Unable to write the log file \"%s\".";
  int fd = refusal ? -1 : _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
  FILE *file = fd >= 0 ? _fdopen(fd, "wb") : NULL;
  if (file)
    return file;
  // _open_osfhandle hands the handle to fd, so _close closes both; CloseHandle is only for a
  // handle that never got one.
  if (fd >= 0)
    _close(fd);
  else
    CloseHandle(handle);
  set_error(refusal ? refusal : "Unable to write the log file \"%s\".", path);
  return NULL;
}
