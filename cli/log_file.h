// log_file.h -- create the --log file without following a link or waiting on a FIFO

#ifndef PELLIXKIT_CLI_LOG_FILE_H
#define PELLIXKIT_CLI_LOG_FILE_H

#include <stdio.h>

// Creates the file `path`, or empties it when it is a plain file with one
// name, for the program's log. Each folder of the path is opened by its
// name from the one before it, and the name itself is opened as itself: a
// link there (a symbolic link, junction or other reparse point) is refused
// rather than followed, and so are a file with other hard links, a folder,
// and a FIFO, device or socket, which is never waited on. A link on the
// way is refused too, except on POSIX systems one that only root or the
// running user could have put there. A program run with administrator
// rights would otherwise overwrite whatever file a link leads to.
// @returns the open file, or null (reason in last_error, naming `path`;
// nothing was changed)
FILE *create_log_file(const char *path);

#endif
