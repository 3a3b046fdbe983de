// log_file.h -- create the --log file without following a link or waiting on a FIFO

#ifndef PELLIXKIT_CLI_LOG_FILE_H
#define PELLIXKIT_CLI_LOG_FILE_H

#include <stdio.h>

// Creates the file `path`, or empties it when it is a plain file with one
// name, for the program's log. The name is opened as itself: a link there
// (a symbolic link, junction or other reparse point) is refused rather
// than followed, and so are a file with other hard links, a folder, and a
// FIFO, device or socket, which is never waited on. A program run with
// administrator rights would otherwise overwrite whatever file a link at
// the log's name leads to.
// @returns the open file, or null (reason in last_error, naming `path`;
// nothing was changed)
FILE *create_log_file(const char *path);

#endif
