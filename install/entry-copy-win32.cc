// entry-copy-win32.cc -- write payload entries into files from their unpacked bytes

#include "install/entry_copy.h"

#include <windows.h>

#include "core/system_error.h"
#include "install/file_closer.h"
#include "install/passing_lock.h"
#include "install/work_times.h"
#include "payload/payload.h"

// Writes the `left` bytes at `bytes` into `file`.
// @returns 1 if every byte was written, 0 if not (reason kept)
static int write_bytes(HANDLE file, const unsigned char *bytes, DWORD left) {
  work_timer timer(WORK_WRITES);
  DWORD waited = 0;
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(file, bytes, left < (DWORD)WRITE_CHUNK ? left : (DWORD)WRITE_CHUNK, &written,
                   NULL) ||
        written == 0) {
      // A range another program locks for a moment is written once it lets go.
      DWORD error = GetLastError();
      if (is_passing_lock(error) && wait_to_retry(&waited, NULL))
        continue;
      SetLastError(error);
      keep_system_error();
      return 0;
    }
    bytes += written;
    left -= written;
  }
  return 1;
}

entry_copy_result copy_entry_to_file(int index, intptr_t file, const char *path) {
  if (!write_bytes((HANDLE)file, payload.data[index], payload.sizes[index])) {
    CloseHandle((HANDLE)file);
    return ENTRY_NOT_WRITTEN;
  }
  return close_written_file(file, index, path) == 0 ? ENTRY_COPIED : ENTRY_NOT_CLOSED;
}
