// name_match.h -- byte-exact prefix and suffix tests on names

#ifndef PELLIXKIT_INSTALL_NAME_MATCH_H
#define PELLIXKIT_INSTALL_NAME_MATCH_H

// @returns 1 if `text` ends with `suffix` (an empty suffix always does), else 0
int ends_with(const char *text, const char *suffix);

// @returns the position in `text` just after `prefix` if `text` begins with
// it (`text` itself for an empty prefix), else null
const char *skip_prefix(const char *text, const char *prefix);

#endif
