// entry_flags.cc -- mark the entries the start-up frame carries and those aliases name

#include "payload/generator/entry_flags.h"

#include <string.h>

#include "install/name_match.h"
#include "payload/generator/generator_state.h"
#include "payload/payload.h"

enum {
  SMALL_ENTRY_BYTES = 64, // at hand from the start whatever it is: it costs nothing
};

static const char LIBRARIES[] = "libraries/";
static const char CONTROL[] = "/WINDOWS/";

// What start-up reads right in the top-level folder.
static const char *const top_level_suffixes[] = {".inf", ".cat", ".png"};

// @returns 1 if `entry` goes into the start-up frame, else 0
static int read_at_start(const TableEntry *entry) {
  if (entry->alias)
    return 0;
  if (entry->size <= SMALL_ENTRY_BYTES)
    return 1;
  const char *name = entry->name;
  if (!strchr(name, '/')) {
    for (const char *suffix : top_level_suffixes) {
      if (ends_with(name, suffix))
        return 1;
    }
    return 0;
  }
  // A library's description and picture lie right in libraries/.
  if (strncmp(name, LIBRARIES, strlen(LIBRARIES)) == 0)
    return strchr(name + strlen(LIBRARIES), '/') == NULL;
  // A release's criteria and locations lie right in V/WINDOWS/.
  const char *control = name + entry->version_len;
  if (entry->version_len == 0 || strncmp(control, CONTROL, strlen(CONTROL)) != 0)
    return 0;
  return strchr(control + strlen(CONTROL), '/') == NULL && ends_with(name, ".txt");
}

// Flags the first entry named `target` before entry `alias`.
static void keep_source(const char *target, int alias) {
  for (int i = 0; i < alias; i++) {
    if (!gen.entries[i].alias && strcmp(gen.entries[i].name, target) == 0) {
      gen.entries[i].flags |= PAYLOAD_KEPT;
      return;
    }
  }
}

void mark_entries(void) {
  for (int i = 0; i < gen.count; i++) {
    TableEntry *entry = &gen.entries[i];
    if (read_at_start(entry))
      entry->flags |= PAYLOAD_AT_START;
    if (entry->alias) {
      entry->flags |= PAYLOAD_ALIAS;
      keep_source(entry->target, i);
    }
  }
}
