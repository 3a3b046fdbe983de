// library_select.cc -- the optional libraries of the payload and whether each is chosen

#include "libraries/library_select.h"

#include <stdio.h>
#include <string.h>

#include "core/installer_state.h"
#include "install/name_match.h"
#include "payload/payload.h"

// Derives the optional libraries from the payload's entry names and answers whether each is
// chosen. Listing and lookup depend on each other: library_index tells list_optional_libraries
// which names its add callback has already recorded. The last line found is cached in state.
static const char LIBRARY_PREFIX[] = "libraries/";

void list_optional_libraries(void (*add)(const char *name)) {
  char name[LIBRARY_NAME_SIZE];
  for (int i = 0; i < payload.count; i++) {
    const char *rest = skip_prefix(payload.names[i], LIBRARY_PREFIX);
    if (!rest)
      continue;
    // Descriptions and pictures lie directly in "libraries/" and have no "/".
    const char *slash = strchr(rest, '/');
    // For "libraries/Servo/Servo.cpp" the slash is at offset 5, giving "Servo"; an entry without a
    // slash gets length 0 and is skipped.
    size_t len = slash ? (size_t)(slash - rest) : 0;
    if (len == 0 || len >= sizeof name)
      continue;
    memcpy(name, rest, len);
    name[len] = '\0';
    if (!library_index(name))
      add(name);
  }
}

int library_index(const char *name) {
  const LibraryChoice *choice = state.library_choice;
  if (!choice)
    return 0;
  if (state.library_cache_line && strcmp(state.library_cache_name, name) == 0)
    return state.library_cache_line;
  int lines = choice->count();
  for (int line = 1; line <= lines; line++) {
    const char *text = choice->name(line);
    if (strcmp(text, name) != 0)
      continue;
    // Only hits are cached, so a name that was missing is found once its line is added.
    snprintf(state.library_cache_name, sizeof state.library_cache_name, "%s", text);
    state.library_cache_line = line;
    return line;
  }
  return 0;
}

int library_selected(const char *name) {
  int line = library_index(name);
  if (!line)
    return 0;
  // The tick is read afresh each time; only the line number comes from the cache.
  return state.library_choice->chosen(line);
}
