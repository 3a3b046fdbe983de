// file_closer.h -- close the files a run writes: on Windows on a few threads of their own
//
// On Windows an on-access virus scanner scans a written file when its
// handle is closed, and the close waits for it, a few milliseconds a file
// or more. Closed on a pool of threads, the closes overlap one another and
// the writes of the files after them. A close that fails is found when the
// run next asks (close_failed, wait_for_closes) and stops the run at its
// entry; the entries handed over after it may have been written by then.
// The 32-bit Windows program and the Linux one close at once
// (install/CMakeLists.txt says why).

#ifndef PELLIXKIT_INSTALL_FILE_CLOSER_H
#define PELLIXKIT_INSTALL_FILE_CLOSER_H

#include <stdint.h>

// Closes `file`, written for payload entry `index` at `path` (below the
// Arduino folder, for the message should its close fail later): at once,
// or on a thread of the pool, which may first wait for room in its queue.
// @returns 0 if closed or handed over, -1 if the close failed here (its
// reason kept, for take_system_error)
int close_written_file(intptr_t file, int index, const char *path);

// @returns 1 if a file handed over failed to close and wait_for_closes
// has not said so yet, else 0
int close_failed(void);

// Waits until every file handed over is closed.
// @returns 0 if each one closed; -1 if one did not, with the first such
// entry's index in *index and its message in last_error
int wait_for_closes(int *index);

#endif
