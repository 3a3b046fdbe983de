// table_check.cc -- the order rules the installer relies on, checked before anything is written

#include "payload/generator/table_check.h"

#include <string.h>

#include "install/last_error.h"
#include "payload/generator/generator_state.h"

static const char marker_name[] = "pellixkit.txt";

// @returns 1 if an entry before `index` is named `name`, else 0
static int comes_before(const char *name, int index) {
  for (int i = 0; i < index; i++) {
    if (strcmp(gen.entries[i].name, name) == 0)
      return 1;
  }
  return 0;
}

int check_table(void) {
  if (gen.count == 0 || strcmp(gen.entries[gen.count - 1].name, marker_name) != 0) {
    set_error("refused the tree: the version marker \"%s\" is missing", marker_name);
    return -1;
  }
  for (int i = 0; i < gen.count; i++) {
    const TableEntry *entry = &gen.entries[i];
    if (entry->alias && !comes_before(entry->target, i)) {
      set_error("refused \"%s\": its target \"%s\" does not come before it in the table",
                entry->name, entry->target);
      return -1;
    }
  }
  return 0;
}
