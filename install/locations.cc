// locations.cc -- resolve location keys through the detected release's locations.txt

#include "install/locations.h"

#include <stdio.h>
#include <string.h>

#include "core/installer_state.h"
#include "payload/payload.h"

enum {
  LOCATION_VALUE_SIZE = 256, // a value: at most 255 characters
  CONCAT_SIZE = 4096,        // a joined name: at most 4095 characters
};

static char location_value[LOCATION_VALUE_SIZE];
static char concat_buffer[CONCAT_SIZE];

static const char LOCATIONS_FILE[] = "/WINDOWS/locations.txt";

// The install looks a location up for nearly every entry, so the place
// where the file was last found is tried before the payload is searched.
static int found_index = -1;

// @returns the index of the detected release's locations file, or -1
static int find_locations_file(void) {
  char name[VERSION_PREFIX_SIZE + sizeof LOCATIONS_FILE];
  snprintf(name, sizeof name, "%.*s%s", state.version_prefix_len, state.version_prefix,
           LOCATIONS_FILE);
  if (found_index < 0 || found_index >= payload.count ||
      strcmp(payload.names[found_index], name) != 0)
    found_index = payload_find(name);
  return found_index;
}

static int is_blank(unsigned char c) {
  return c != '\0' && strchr(" \t\n\r\v\f", c) != NULL;
}

const char *location_lookup(const char *key) {
  if (state.version_prefix_len <= 0 || !key || !key[0])
    return NULL;
  int index = find_locations_file();
  if (index < 0)
    return NULL;
  const unsigned char *text = payload.data[index];
  size_t size = payload.sizes[index];
  size_t key_len = strlen(key);
  // The first occurrence decides, even inside a longer word or a comment:
  // the files are written so that each key's own line comes first.
  for (size_t at = 0; at + key_len < size; at++) {
    if (memcmp(text + at, key, key_len) != 0)
      continue;
    size_t pos = at + key_len;
    while (pos < size && is_blank(text[pos]))
      pos++;
    if (pos >= size || text[pos] != '"')
      return NULL;
    pos++;
    size_t copied = 0;
    while (pos < size && text[pos] != '"' && copied < LOCATION_VALUE_SIZE - 1)
      location_value[copied++] = (char)text[pos++];
    location_value[copied] = '\0';
    return location_value;
  }
  return NULL;
}

const char *concat2(const char *a, const char *b) {
  snprintf(concat_buffer, sizeof concat_buffer, "%s%s", a, b);
  return concat_buffer;
}

const char *get_version_prefix(void) {
  return state.version_prefix;
}
