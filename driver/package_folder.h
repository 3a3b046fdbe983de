// package_folder.h -- a private folder for the driver package, and its files made new
//
// The package is written only for the moment it is used, into a new folder
// with an unpredictable name that only the installing user (and, on
// Windows, Administrators and SYSTEM) can open. Each file is created new,
// never opened when something is there already, and kept open without
// write or delete sharing until the folder is removed, so no other process
// can change or swap it between writing and Windows copying it.

#ifndef PELLIXKIT_DRIVER_PACKAGE_FOLDER_H
#define PELLIXKIT_DRIVER_PACKAGE_FOLDER_H

#include <stddef.h>

// Makes a new private folder in the system's temporary folder and puts its
// path, ending with "/", into `folder` (`size` bytes). Only one such folder
// exists at a time; an earlier one is removed first.
// @returns 0, or -1 if none can be made (message in last_error)
int make_package_folder(char *folder, size_t size);

// Creates the file `name` (no "/") new in the folder of make_package_folder
// and writes `size` bytes of `data` into it; the file stays open until
// remove_package_folder.
// @returns 0, or -1 if it cannot be made or written (message in last_error)
int write_package_file(const char *name, const unsigned char *data, size_t size);

// Closes and deletes every file written and the folder itself, whatever
// happened before. Nothing happens when no folder is made.
void remove_package_folder(void);

#endif
