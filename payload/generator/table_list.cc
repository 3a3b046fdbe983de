// table_list.cc -- print the table as index, size and name per line

#include "payload/generator/table_list.h"

#include "payload/generator/generator_state.h"

int emit_table_list(FILE *out) {
  for (int i = 0; i < gen.count; i++)
    fprintf(out, "%d\t%u\t%s\n", i, (unsigned)gen.entries[i].size, gen.entries[i].name);
  return 0;
}
