// table_source.h -- the C++ half of the generated payload: names and sizes

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_TABLE_SOURCE_H
#define PELLIXKIT_PAYLOAD_GENERATOR_TABLE_SOURCE_H

#include <stdio.h>

// Writes payload_table.cc for gen.entries: the names, the sizes, the empty
// data addresses that payload_fixup fills, payload_entry_count and the
// `payload` table over the block that payload_content.S defines.
// @returns 0
int emit_table_source(FILE *out);

#endif
