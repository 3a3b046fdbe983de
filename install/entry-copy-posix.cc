// entry-copy-posix.cc -- write payload entries into files from their unpacked bytes

#include "install/entry_copy.h"

#include <errno.h>
#include <unistd.h>

#include "core/system_error.h"
#include "install/file_closer.h"
#include "install/work_times.h"
#include "payload/payload.h"

// Writes the `size` bytes at `bytes` into `out`.
// @returns how many were written before the first failure (its reason kept)
static size_t write_bytes(int out, const unsigned char *bytes, size_t size) {
  work_timer timer(WORK_WRITES);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(out, bytes + done,
                      size - done < (size_t)WRITE_CHUNK ? size - done : (size_t)WRITE_CHUNK);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      keep_system_error();
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  return done;
}

entry_copy_result copy_entry_to_file(int index, intptr_t file, const char *path) {
  size_t size = payload.sizes[index];
  if (write_bytes((int)file, payload.data[index], size) < size) {
    close((int)file);
    return ENTRY_NOT_WRITTEN;
  }
  return close_written_file(file, index, path) == 0 ? ENTRY_COPIED : ENTRY_NOT_CLOSED;
}
