// file_writer.h -- write payload entries below a root folder, creating directories within it

#ifndef PELLIXKIT_INSTALL_FILE_WRITER_H
#define PELLIXKIT_INSTALL_FILE_WRITER_H

struct held_folder;

// Writes the bytes of payload entry `index` to subdir + rel below the held
// folder `root`, creating every missing directory of subdir + rel below it
// first. subdir is "" or ends with "/"; rel has no leading "/". An existing plain
// file with one name is overwritten; what was written before a failure
// stays. Below root no link is followed and no file with other hard links
// is written into: the entry fails, naming it. The folder last written into
// stays open (folder_below.h), so a file that goes into it or below it is
// reached from there.
// @returns 0 if the file was written, -1 if not (reason in last_error)
int write_entry(const held_folder *root, const char *subdir, const char *rel, int index);

// Creates the directory `path` (ending with "/", beginning with the name
// of the held folder `root`) and its missing parents, refusing to create
// anything that is not below `root` or to pass a link below it, and enters it in SLOT_WRITES
// (folder_below.h).
// @returns 0 if the directory is open, -1 if not (reason in last_error)
int make_dir_within(const char *path, const held_folder *root);

// @returns 1 if `path` names an existing directory, else 0
int dir_exists(const char *path);

#endif
