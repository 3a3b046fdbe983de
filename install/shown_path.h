// shown_path.h -- a path as the system writes it, for people to read
//
// Paths are kept with "/" inside the program; pages, messages, the help
// window's log and the command line's output show them as the system
// writes them: with backslashes on Windows.

#ifndef PELLIXKIT_INSTALL_SHOWN_PATH_H
#define PELLIXKIT_INSTALL_SHOWN_PATH_H

// @returns `path` with the system's separator: on Windows a copy in one of
// two static buffers, used in turn (two paths may go into one message),
// cut at 1023 bytes; elsewhere `path` itself
const char *shown_path(const char *path);

// Turns a path as shown back into the program's form, in place: on Windows
// backslashes become "/"; elsewhere, where "\" may be part of a name,
// nothing changes.
void unshown_path(char *path);

// On Windows, replaces the last folder name of `dir` (a folder text ending
// in "/") by the name as the disk spells it, which may differ in case from
// the one asked for; nothing where that cannot be read, or elsewhere.
void folder_name_as_on_disk(char *dir);

#endif
