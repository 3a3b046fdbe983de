// generator_state.h -- the table the payload generator builds from a tree
//
// The generator is a build tool of its own: it scans one directory tree,
// orders the entries and writes them out. Everything it learns lives in the
// single instance `gen`; errors follow the installer's last_error convention.

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_GENERATOR_STATE_H
#define PELLIXKIT_PAYLOAD_GENERATOR_GENERATOR_STATE_H

#include <stdint.h>

struct TableEntry {
  char *name;      // table name, "A --> B" for an alias
  char *source;    // absolute path of the bytes to embed, null for an alias
  char *target;    // for an alias the name B of the entry it stands for, else null
  uint32_t size;   // content bytes (0 for an alias)
  int group;       // TableGroup of this occurrence
  int alias;       // 1 for an alias entry, else 0
  int version_len; // length of the version directory name V, 0 outside one
  int flags;       // PayloadFlag bits: in the start-up frame, kept for an alias
  uint32_t crc;    // CRC-32 of its bytes, worked out as they are packed (0 when empty)
};

struct GeneratorState {
  char *root;           // absolute, resolved path of the tree
  const char *out_dir;  // the folder generate writes into, as given
  char *out_path;       // the same folder, absolute, for the assembler's .incbin
  int level;            // the Zstandard level the content is compressed at
  uint64_t start_size;  // compressed bytes of the start-up frame, once written
  uint64_t packed_size; // compressed bytes of both frames, once written
  uint32_t checksum;    // CRC-32 of the names, the sizes and both frames, once written
  TableEntry *entries;  // the table, in scan order until order_entries runs
  int count;            // entries held
  int capacity;         // entries allocated
  char **deps;          // every directory and file the table was made from
  int dep_count;        // paths held in deps
  int dep_capacity;     // paths allocated
};

// The single instance, zero-initialised.
extern GeneratorState gen;

// Appends a copy of `path` to gen.deps.
void add_dep(const char *path);

// Appends one occurrence of a file to the table (strings are copied).
// @returns the new entry
TableEntry *add_entry(const char *name, const char *source, const char *target, uint32_t size);

// Builds a heap string from printf-style arguments; aborts when out of memory.
char *format_string(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
