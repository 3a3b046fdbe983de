// routing.h -- decide what the install does with each payload entry

#ifndef PELLIXKIT_INSTALL_ROUTING_H
#define PELLIXKIT_INSTALL_ROUTING_H

// Compares the first version_prefix_len characters of `name` with
// version_prefix, without a separator test.
// @returns 1 if they are equal (every name when no release is detected), else 0
int is_current_version_entry(const char *name);

// Handles payload entry `index` for the detected release below `root` (the
// Arduino folder, ending with "/"): passes it over, writes it under its
// install location (an alias with the bytes of the earlier entry it names),
// puts a class file into its jar, or deletes the obsolete core file it
// stands for. antivirus_hint is set when the entry is a tool executable or
// a jar class, and cleared for any other entry; it stays after the call so
// that the failure advice can read it.
// @returns 0 if the entry was passed over or handled, -1 if it failed
// (reason in last_error)
int install_entry(const char *root, int index);

#endif
