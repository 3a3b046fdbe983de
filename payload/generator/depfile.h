// depfile.h -- what the generated payload depends on, for the build system

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_DEPFILE_H
#define PELLIXKIT_PAYLOAD_GENERATOR_DEPFILE_H

#include <stdio.h>

// Writes payload.d, a Makefile-style rule making payload_table.cc,
// payload_content.S and payload_content.zst in gen.out_dir depend on every folder and file in
// gen.deps: changing a file touches the file, adding or removing one
// touches its folder.
// @returns 0 if written, -1 if a path cannot be expressed in it (reason
// in last_error)
int emit_depfile(FILE *out);

#endif
