// version_marker.h -- refuse folders holding a newer Pellixkit; advice after a failed install

#ifndef PELLIXKIT_INSTALL_VERSION_MARKER_H
#define PELLIXKIT_INSTALL_VERSION_MARKER_H

// The Pellixkit version this installer installs.
#define PELLIXKIT_VERSION "1.27"

struct held_folder;

// Reads "lib/pellixkit.txt" of the held folder `folder`, reached from its
// handle without following a link.
// @returns 0 if it names a newer Pellixkit (explained in the detection log),
// 1 otherwise (no marker, unreadable, not a number, same or older)
int check_version_marker(const held_folder *folder);

// @returns the failure text shown after a failed install: last_error
// followed by advice chosen by the user's rights and antivirus_hint
const char *install_advice(void);

#endif
