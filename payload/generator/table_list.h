// table_list.h -- the table as text, for people and scripts

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_TABLE_LIST_H
#define PELLIXKIT_PAYLOAD_GENERATOR_TABLE_LIST_H

#include <stdio.h>

// Prints one line per entry of gen.entries: index, size and name,
// separated by tabs.
// @returns 0
int emit_table_list(FILE *out);

#endif
