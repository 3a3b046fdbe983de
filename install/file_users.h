// file_users.h -- which program holds a file open, where the system can tell

#ifndef PELLIXKIT_INSTALL_FILE_USERS_H
#define PELLIXKIT_INSTALL_FILE_USERS_H

#include <stddef.h>

// Asks the system which program holds the file `path` (a full path) open.
// On Windows the Restart Manager knows; elsewhere nothing is asked.
// @returns 1 with the program's name in `name` (`size` bytes), 0 when unknown
int file_user_name(const char *path, char *name, size_t size);

#endif
