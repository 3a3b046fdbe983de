// name_check.h -- names the table cannot carry safely

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_NAME_CHECK_H
#define PELLIXKIT_PAYLOAD_GENERATOR_NAME_CHECK_H

// Refuses a name with a backslash, a control character, an empty, "." or
// ".." component, or the alias separator " --> ": the installer would
// write such a name elsewhere than meant, or read it as an alias.
// @returns 0 if `name` may be a table name, -1 if not (reason in last_error)
int check_entry_name(const char *name);

#endif
