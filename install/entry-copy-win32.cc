// entry-copy-win32.cc -- write payload entries into files straight from the program image

#include "install/entry_copy.h"

#include <windows.h>

#include "core/system_error.h"
#include "install/passing_lock.h"
#include "payload/payload.h"

entry_copy_result copy_entry_to_file(int index, intptr_t opened) {
  HANDLE file = (HANDLE)opened;
  const unsigned char *bytes = payload.data[index];
  DWORD left = payload.sizes[index];
  DWORD waited = 0;
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(file, bytes, left, &written, NULL) || written == 0) {
      // A range another program locks for a moment is written once it lets go.
      DWORD error = GetLastError();
      if (is_passing_lock(error) && wait_to_retry(&waited))
        continue;
      SetLastError(error);
      keep_system_error();
      break;
    }
    bytes += written;
    left -= written;
  }
  BOOL closed = CloseHandle(file);
  if (!closed && left == 0)
    keep_system_error();
  if (left > 0)
    return ENTRY_NOT_WRITTEN;
  return closed ? ENTRY_COPIED : ENTRY_NOT_CLOSED;
}
