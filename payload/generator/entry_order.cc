// entry_order.cc -- the table order: group, then version directory, then name
//
// Names are plain byte strings compared with strcmp, so the order does not
// depend on the locale or on the order the file system lists a folder in.
// Within one group a name occurs only once, which makes the order total:
// no tie-break and no stable sort are needed.

#include "payload/generator/entry_order.h"

#include <stdlib.h>
#include <string.h>

#include "payload/generator/generator_state.h"

// Compares the version directories themselves, so that "1.6" comes before
// "1.6.1" even though "1.6/" sorts after "1.6.".
static int compare_versions(const TableEntry *a, const TableEntry *b) {
  int shorter = a->version_len < b->version_len ? a->version_len : b->version_len;
  int bytes = memcmp(a->name, b->name, (size_t)shorter);
  if (bytes != 0)
    return bytes;
  return a->version_len - b->version_len;
}

static int compare_entries(const void *left, const void *right) {
  const TableEntry *a = (const TableEntry *)left;
  const TableEntry *b = (const TableEntry *)right;
  if (a->group != b->group)
    return a->group - b->group;
  // Aliases follow every regular file, so each comes after its target.
  if (a->alias != b->alias)
    return a->alias - b->alias;
  int versions = compare_versions(a, b);
  if (versions != 0)
    return versions;
  return strcmp(a->name, b->name);
}

void order_entries(void) {
  // An empty tree has no entry array at all, and qsort must not see null.
  if (gen.count < 2)
    return;
  qsort(gen.entries, (size_t)gen.count, sizeof *gen.entries, compare_entries);
}
