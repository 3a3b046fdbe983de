// entry_groups.cc -- the rules that put each file of the tree into a table group

#include "payload/generator/entry_groups.h"

#include <ctype.h>
#include <string.h>

#include "install/name_match.h"
#include "payload/generator/generator_state.h"

enum MatchKind {
  TOP_EXACT,     // a top-level file named exactly `text`
  TOP_PREFIX,    // a top-level file whose name begins with `text`
  TOP_SUFFIX,    // a top-level file whose name ends with `text`
  UNDER,         // anything below the top-level folder `text` ("name/")
  VERSION_EXACT, // V/`text` for any version directory V
  VERSION_UNDER, // anything below V/`text`
  VERSION_ANY,   // anything in a version directory
};

struct GroupRule {
  int group;
  MatchKind kind;
  const char *text;
  int repeat; // the file is also taken by a later rule
};

// Tried in order; the first rule without `repeat` that matches ends the
// search. A file that no rule takes goes to GROUP_OTHER.
static const GroupRule rules[] = {
    {GROUP_TOOLS, TOP_PREFIX, "pellix_post_compile", 0},
    {GROUP_TOOLS, TOP_PREFIX, "pellix_reboot", 0},
    {GROUP_TOOLS, TOP_PREFIX, "pellix_restart", 0},
    {GROUP_TOOLS, TOP_PREFIX, "pellix_gateway", 0},
    {GROUP_TOOLS, TOP_PREFIX, "diskforge", 0},
    {GROUP_TOOLS, TOP_EXACT, "pellix", 0},
    {GROUP_TOOLS, TOP_EXACT, "pellix.exe", 0},
    {GROUP_TOOLS, UNDER, "pellix.app/", 0},
    {GROUP_TOOLCHAIN, UNDER, "arm/", 0},
    {GROUP_TOOLCHAIN, UNDER, "arm-none-eabi/", 0},
    {GROUP_TOOLCHAIN, UNDER, "avrpellix/", 0},
    {GROUP_DRIVER, TOP_SUFFIX, ".cat", 0},
    {GROUP_DRIVER, TOP_SUFFIX, ".inf", 0},
    {GROUP_KEYWORDS, VERSION_EXACT, "keywords.txt", 1},
    {GROUP_CONTROL, VERSION_UNDER, "WINDOWS/", 0},
    {GROUP_VERSION_LIBRARIES, VERSION_UNDER, "libraries/", 0},
    {GROUP_VERSION_EXAMPLES, VERSION_UNDER, "examples/", 0},
    {GROUP_EXAMPLES, UNDER, "examples/", 0},
    {GROUP_CORES, UNDER, "cores/", 0},
    {GROUP_LIBRARIES, UNDER, "libraries/", 0},
    {GROUP_ARMLIB, UNDER, "armlib/", 0},
    {GROUP_PICTURES, TOP_SUFFIX, ".png", 0},
    {GROUP_VERSION_OTHER, VERSION_ANY, "", 0},
    {GROUP_MARKER, TOP_EXACT, "pellixkit.txt", 0},
};

static const char *const alias_folders[] = {"arm/", "arm-none-eabi/", "avrpellix/"};

int version_dir_len(const char *name) {
  const char *slash = strchr(name, '/');
  if (!slash || !isdigit((unsigned char)name[0]))
    return 0;
  return (int)(slash - name);
}

int in_alias_folder(const char *name) {
  for (const char *folder : alias_folders) {
    if (skip_prefix(name, folder))
      return 1;
  }
  return 0;
}

static int rule_matches(const GroupRule *rule, const char *name) {
  int top_level = strchr(name, '/') == NULL;
  int version_len = version_dir_len(name);
  const char *in_version = name + version_len + 1;
  switch (rule->kind) {
  case TOP_EXACT:
    return strcmp(name, rule->text) == 0;
  case TOP_PREFIX:
    return top_level && skip_prefix(name, rule->text) != NULL;
  case TOP_SUFFIX:
    return top_level && ends_with(name, rule->text);
  case UNDER:
    return skip_prefix(name, rule->text) != NULL;
  case VERSION_EXACT:
    return version_len && strcmp(in_version, rule->text) == 0;
  case VERSION_UNDER:
    return version_len && skip_prefix(in_version, rule->text) != NULL;
  case VERSION_ANY:
    return version_len != 0;
  }
  return 0;
}

static void add_occurrence(const char *name, const char *source, const char *target, uint32_t size,
                           int group) {
  TableEntry *entry = add_entry(name, source, target, size);
  entry->group = group;
  entry->version_len = version_dir_len(name);
}

void add_table_file(const char *name, const char *source, const char *target, uint32_t size) {
  for (const GroupRule &rule : rules) {
    if (!rule_matches(&rule, name))
      continue;
    add_occurrence(name, source, target, size, rule.group);
    if (!rule.repeat)
      return;
  }
  add_occurrence(name, source, target, size, GROUP_OTHER);
}
