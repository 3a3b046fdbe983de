// name_match.cc -- byte-exact prefix and suffix tests on names

#include "install/name_match.h"

#include <string.h>

int ends_with(const char *text, const char *suffix) {
  size_t text_len = strlen(text);
  size_t suffix_len = strlen(suffix);
  // A longer suffix would make the offset below point before the start of `text`.
  if (suffix_len > text_len)
    return 0;
  return memcmp(text + text_len - suffix_len, suffix, suffix_len) == 0;
}

const char *skip_prefix(const char *text, const char *prefix) {
  size_t prefix_len = strlen(prefix);
  // A `text` shorter than the prefix differs at its terminator, so nothing beyond it is read.
  if (strncmp(text, prefix, prefix_len) != 0)
    return NULL;
  return text + prefix_len;
}
