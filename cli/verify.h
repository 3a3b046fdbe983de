// verify.h -- check an Arduino folder against what an install would put there, changing nothing

#ifndef PELLIXKIT_CLI_VERIFY_H
#define PELLIXKIT_CLI_VERIFY_H

#include <stdio.h>

// Runs the install routing over the whole payload for `root` (the detected
// release and the chosen libraries) without changing anything, and compares
// every file and jar member it would write, byte for byte, with the folder;
// a file it would delete must be absent. Writes one line per problem to
// `out` and to the log: "missing" or "different" with the path (a jar's
// path and the member's name for members), or "obsolete" with the path.
// Works out the room an install would need and has (measure_install_space),
// logged as "space" with both figures in bytes.
// @returns the number of problems, or -1 if the routing failed (reason in
// last_error)
int verify_folder(const char *root, FILE *out);

#endif
