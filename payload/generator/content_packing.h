// content_packing.h -- the payload's content, compressed with Zstandard

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_CONTENT_PACKING_H
#define PELLIXKIT_PAYLOAD_GENERATOR_CONTENT_PACKING_H

#include <stdio.h>

// The file the packed content goes into, beside the generated sources.
extern const char packed_content_file[];

// Writes the packed content of the flagged gen.entries: a start-up frame of
// the entries flagged PAYLOAD_AT_START, then one install frame of every
// other entry with bytes, each in table order, both at gen.level with
// long-distance matching and a content checksum. Sets gen.start_size,
// gen.packed_size, gen.checksum and each entry's crc.
// @returns 0 if written, -1 if a file cannot be read whole or compression
// fails (reason in last_error)
int emit_packed_content(FILE *out);

#endif
