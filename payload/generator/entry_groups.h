// entry_groups.h -- which part of the table each file of the tree belongs to

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_GROUPS_H
#define PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_GROUPS_H

#include <stdint.h>

// The groups of the table, in table order.
enum TableGroup {
  GROUP_TOOLS = 1,         // tool executables and pellix.app/
  GROUP_TOOLCHAIN,         // arm/, arm-none-eabi/, avrpellix/ (files, then aliases)
  GROUP_DRIVER,            // top-level .cat and .inf
  GROUP_KEYWORDS,          // every V/keywords.txt, repeated later in GROUP_VERSION_OTHER
  GROUP_CONTROL,           // V/WINDOWS/
  GROUP_VERSION_LIBRARIES, // V/libraries/
  GROUP_VERSION_EXAMPLES,  // V/examples/
  GROUP_EXAMPLES,          // examples/
  GROUP_CORES,             // cores/
  GROUP_LIBRARIES,         // libraries/
  GROUP_ARMLIB,            // armlib/
  GROUP_OTHER,             // anything no other group takes; carried, never installed
  GROUP_PICTURES,          // top-level .png
  GROUP_VERSION_OTHER,     // the rest of each version directory
  GROUP_MARKER,            // pellixkit.txt, last
};

// @returns the length of the version directory V when `name` lies inside
// one (its first component is a directory beginning with a digit), else 0
int version_dir_len(const char *name);

// @returns 1 if `name` lies where symbolic links become alias entries, else 0
int in_alias_folder(const char *name);

// Appends the file `name` to the table once per group it belongs to (a
// version's keywords.txt belongs to two). `source` is the absolute path of
// its bytes; for an alias `target` is the name it stands for and `source`
// is null.
void add_table_file(const char *name, const char *source, const char *target, uint32_t size);

#endif
