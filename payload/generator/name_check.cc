// name_check.cc -- refuse names the installer would misplace or misread

#include "payload/generator/name_check.h"

#include <stdio.h>
#include <string.h>

#include "install/last_error.h"

// Tests an entry name against a list of rules and reports the first one broken. check_entry_name
// walks name_rules in order, and each predicate returns nonzero for a bad name. On a hit, the
// rule's reason and an escaped copy of the name form the error message.
static int has_control_character(const char *name) {
  for (const unsigned char *at = (const unsigned char *)name; *at; at++) {
    if (*at < 0x20 || *at == 0x7f)
      return 1;
  }
  return 0;
}

static int has_bad_component(const char *name) {
  const char *start = name;
  for (;;) {
    size_t length = strcspn(start, "/");
    // Length 0 catches an empty name, a leading or trailing slash and a doubled one: "a/" leaves
    // an empty component after the slash. Names such as "..." or ".x" pass.
    if (length == 0 || (length == 1 && start[0] == '.') ||
        (length == 2 && start[0] == '.' && start[1] == '.'))
      return 1;
    if (start[length] == '\0')
      return 0;
    start += length + 1;
  }
}

static int has_backslash(const char *name) {
  return strchr(name, '\\') != NULL;
}

static int has_alias_separator(const char *name) {
  return strstr(name, " --> ") != NULL;
}

struct NameRule {
  int (*breaks)(const char *name);
  const char *reason;
};

// Order matters only for the message: a name with both a tab and a backslash is reported for the
// tab.
static const NameRule name_rules[] = {
    {has_control_character, "contains a control character"},
    {has_backslash, "contains a backslash"},
    {has_bad_component, "has an empty, \".\" or \"..\" component"},
    {has_alias_separator, "contains \" --> \", which marks alias entries"},
};

// @returns `name` with control characters written as octal escapes, so the
// message shows which entry it is on one line (a static buffer)
static const char *visible_name(const char *name) {
  static char text[512];
  size_t used = 0;
  // Each pass adds at most four characters, a tab becoming \011, so the margin of 5 leaves space
  // for the terminator. Longer names are cut.
  for (const unsigned char *at = (const unsigned char *)name; *at && used + 5 < sizeof text; at++) {
    if (*at < 0x20 || *at == 0x7f)
      used += (size_t)snprintf(text + used, sizeof text - used, "\\%03o", *at);
    else
      text[used++] = (char)*at;
  }
  text[used] = '\0';
  return text;
}

int check_entry_name(const char *name) {
  for (const NameRule &rule : name_rules) {
    if (rule.breaks(name)) {
      set_error("refused \"%s\": the name %s", visible_name(name), rule.reason);
      return -1;
    }
  }
  return 0;
}
