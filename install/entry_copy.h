// entry_copy.h -- write one payload entry's bytes into a file, as fast as the platform allows

#ifndef PELLIXKIT_INSTALL_ENTRY_COPY_H
#define PELLIXKIT_INSTALL_ENTRY_COPY_H

#include <stdint.h>

// How a copy ended. Each step that can fail has its own result, so that
// the caller can say which one did.
enum entry_copy_result {
  ENTRY_COPIED,      // the file holds the entry's bytes and is closed or handed over to be
                     // (close_written_file)
  ENTRY_NOT_WRITTEN, // writing stopped early; the file holds part of the bytes and is closed
  ENTRY_NOT_CLOSED,  // every byte was written, but closing the file failed
};

enum {
  // The most one write call passes to the system, as much as cp copies at
  // a time. A larger write makes Linux fill the file's cache with large
  // pages, which came from memory the test machine's host had taken back
  // and cost up to twice the install's time (1 MiB writes still did now
  // and then); Wine turns each WriteFile into one such write.
  WRITE_CHUNK = 1 << 16,
};

// Writes the bytes of payload entry `index` into `file`, an empty file
// opened by open_file_for_writing (folder_below.h) at `path` below the
// Arduino folder, and closes it (close_written_file). The reason of a
// failure is kept (take_system_error).
entry_copy_result copy_entry_to_file(int index, intptr_t file, const char *path);

#endif
