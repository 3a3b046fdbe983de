// generator_state.cc -- the generator's single state and its growing lists

#include "payload/generator/generator_state.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Owns the one table and dependency list, and appends to both. add_dep and add_entry call grow
// when a list is full, then store heap copies, so callers may free their own strings. Growing can
// move the array, so a returned entry pointer holds only until the next add_entry.
GeneratorState gen;

// A build tool has nothing sensible to do without memory: stop loudly.
static void *grow(void *array, int *capacity, size_t item_size) {
  // Capacity goes 0, 256, 512 and so on; doubling keeps repeated appends cheap.
  int wanted = *capacity ? *capacity * 2 : 256;
  void *grown = realloc(array, (size_t)wanted * item_size);
  if (!grown) {
    fprintf(stderr, "pellixkit-payload: out of memory\n");
    exit(1);
  }
  *capacity = wanted;
  return grown;
}

static char *copy_string(const char *text) {
  // Null stays null, which add_entry needs for an alias's source and a plain file's target.
  return text ? format_string("%s", text) : NULL;
}

char *format_string(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *text = NULL;
  int length = vasprintf(&text, format, args);
  va_end(args);
  if (length < 0) {
    fprintf(stderr, "pellixkit-payload: out of memory\n");
    exit(1);
  }
  return text;
}

void add_dep(const char *path) {
  if (gen.dep_count == gen.dep_capacity)
    gen.deps = (char **)grow(gen.deps, &gen.dep_capacity, sizeof *gen.deps);
  gen.deps[gen.dep_count++] = copy_string(path);
}

TableEntry *add_entry(const char *name, const char *source, const char *target, uint32_t size) {
  if (gen.count == gen.capacity)
    gen.entries = (TableEntry *)grow(gen.entries, &gen.capacity, sizeof *gen.entries);
  TableEntry *entry = &gen.entries[gen.count++];
  // realloc leaves new slots uninitialised; this makes group and version_len start at 0.
  memset(entry, 0, sizeof *entry);
  entry->name = target ? format_string("%s --> %s", name, target) : copy_string(name);
  entry->source = copy_string(source);
  entry->target = copy_string(target);
  entry->size = size;
  entry->alias = target != NULL;
  return entry;
}
