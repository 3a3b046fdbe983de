// passing_lock.h -- Windows: wait out another program's passing hold on a file
//
// Virus scanners, search indexers and sync clients open new and changed
// files for a moment. An open, write, delete or rename that meets such an
// open fails once and succeeds a moment later, so the install tries it
// again, with a growing pause, for about 10 seconds in all.

#ifndef PELLIXKIT_INSTALL_PASSING_LOCK_H
#define PELLIXKIT_INSTALL_PASSING_LOCK_H

#include <windows.h>

// @returns 1 if `error` (a Win32 error code) is one that another program's
// open of the file causes: a sharing or lock violation, or a file being deleted
int is_passing_lock(DWORD error);

// Pauses before the next try of one operation on the file `name` (its
// name in the folder it is in, or null when not known); *waited
// (milliseconds, 0 before the first pause) counts the pauses so far. The
// window repaints meanwhile and says which file it waits for
// (state.while_waiting).
// @returns 1 after the pause, 0 when about 10 seconds have been waited already
int wait_to_retry(DWORD *waited, const char *name);

#endif
