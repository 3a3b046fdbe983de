// last_error.h -- the installer's error message convention
//
// Functions that do work return 0 or -1; on -1 the reason is in last_error.

#ifndef PELLIXKIT_INSTALL_LAST_ERROR_H
#define PELLIXKIT_INSTALL_LAST_ERROR_H

// Formats printf-style into last_error, replacing it, cut at 511 characters.
void set_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// @returns last_error, the latest message ("" before the first failure)
const char *get_last_error(void);

#endif
