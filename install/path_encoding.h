// path_encoding.h -- whether the system's file functions read a path in the program's encoding

#ifndef PELLIXKIT_INSTALL_PATH_ENCODING_H
#define PELLIXKIT_INSTALL_PATH_ENCODING_H

// Paths are UTF-8 in the program: FLTK and libzip take them so. The system
// calls that create, open and test files must read the same bytes as the
// same names, or one path would name two files.
// @returns 1 if the system's file functions read `path` as it is meant,
// else 0 (reason in last_error, naming the path)
int path_encoding_usable(const char *path);

#endif
