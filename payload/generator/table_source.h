// table_source.h -- the C++ half of the generated payload: names, sizes, flags, packing

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_TABLE_SOURCE_H
#define PELLIXKIT_PAYLOAD_GENERATOR_TABLE_SOURCE_H

#include <stdio.h>

// Writes payload_table.cc for gen.entries, once the content is packed: the
// names, the sizes, each entry's CRC-32, the flags, the empty data addresses that payload_open
// and payload_wait fill, payload_entry_count and the `payload` table over
// the packed block that payload_content.S defines.
// @returns 0
int emit_table_source(FILE *out);

#endif
