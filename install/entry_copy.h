// entry_copy.h -- write one payload entry's bytes into a file, as fast as the platform allows

#ifndef PELLIXKIT_INSTALL_ENTRY_COPY_H
#define PELLIXKIT_INSTALL_ENTRY_COPY_H

// How a copy ended. Each step that can fail has its own result, so that
// the caller can say which one did.
enum entry_copy_result {
  ENTRY_COPIED,      // the file holds the entry's bytes and is closed
  ENTRY_NOT_OPENED,  // the file could not be created or truncated
  ENTRY_NOT_WRITTEN, // writing stopped early; the file holds part of the bytes
  ENTRY_NOT_CLOSED,  // every byte was written, but closing the file failed
};

// Creates the file `path`, or empties it if it exists, and writes into it
// the bytes of payload entry `index`. Its folder must exist.
entry_copy_result copy_entry_to_file(int index, const char *path);

#endif
