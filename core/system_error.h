// system_error.h -- the system's own reason for a failure, kept for the message made later
//
// A failed write, create or close is reported by its caller, after the
// file has been closed and other calls have replaced errno (or Windows'
// last error): the platform code keeps the reason at the failure itself.

#ifndef PELLIXKIT_CORE_SYSTEM_ERROR_H
#define PELLIXKIT_CORE_SYSTEM_ERROR_H

// Keeps the reason of the system call that just failed (errno, or
// GetLastError on Windows).
void keep_system_error(void);

// @returns the kept reason as a sentence after a space (" No space left on
// device."), or "" when none is kept; either way nothing is kept afterwards.
// The text lives until the next call.
const char *take_system_error(void);

#endif
