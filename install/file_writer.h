// file_writer.h -- write payload entries below a root folder, creating directories within it

#ifndef PELLIXKIT_INSTALL_FILE_WRITER_H
#define PELLIXKIT_INSTALL_FILE_WRITER_H

// Writes the bytes of payload entry `index` to root + subdir + rel, creating
// every missing directory of subdir + rel below root first. root and subdir
// end with "/" (subdir may be ""); rel has no leading "/". An existing file
// is overwritten; what was written before a failure stays. The folder last
// written into is remembered (known_dir), so the folders of a file that
// goes into it or one of its parents are not tested again unless the file
// cannot be opened.
// @returns 0 if the file was written, -1 if not (reason in last_error)
int write_entry(const char *root, const char *subdir, const char *rel, int index);

// Creates the directory `path` (ending with "/") and its missing parents,
// refusing to create anything that is not below `root` (ending with "/").
// @returns 0 if the directory exists afterwards, -1 if not (reason in
// last_error, except when a creation that reported success left nothing)
int make_dir_within(const char *path, const char *root);

// @returns 1 if `path` names an existing directory, else 0
int dir_exists(const char *path);

#endif
