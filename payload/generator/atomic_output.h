// atomic_output.h -- replace an output file only once it is complete

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_ATOMIC_OUTPUT_H
#define PELLIXKIT_PAYLOAD_GENERATOR_ATOMIC_OUTPUT_H

#include <stdio.h>

// Writes `dir`/`file` through `emit` into a temporary file in `dir`, then
// renames it over `dir`/`file`, so that an interrupted or failed run never
// leaves a half-written output for the build to compile. `emit` returns 0
// or -1 (reason in last_error); write errors of the stream are caught here.
// @returns 0 if the file is in place, -1 if not (reason in last_error; the
// old file, if any, is left untouched)
int write_output(const char *dir, const char *file, int (*emit)(FILE *out));

#endif
