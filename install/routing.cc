// routing.cc -- send each payload entry to its place in the Arduino folder

#include "install/routing.h"

#include <stdio.h>
#include <string.h>

#include "core/installer_state.h"
#include "install/file_writer.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "install/locations.h"
#include "install/name_match.h"
#include "libraries/library_select.h"
#include "payload/payload.h"

enum {
  WORK_SIZE = 512,          // an alias's own name, a core file's folder: at most 511 characters
  OBSOLETE_ENTRY_SIZE = 28, // the marker text and one line end
};

// An alias entry is named "A --> B": file A with the bytes of entry B.
static const char ALIAS_ARROW[] = " --> ";
// A core entry of exactly this text and a line end deletes its installed file.
static const char OBSOLETE_MARK[] = "// this file no longer used";

// Core headers that are obsolete when installing over Arduino 0022 or 0023.
static const char *const old_arduino_core_files[] = {
    "pellix/Udp.h",
    "pellix/Server.h",
    "pellix/Client.h",
};

// How a rule's pattern is compared with the entry name.
enum rule_match {
  NAME_IS,         // the name equals the pattern
  NAME_BEGINS,     // the name begins with the pattern
  RELEASE_NAME_IS, // the name equals version_prefix + pattern
  RELEASE_BEGINS,  // the name begins with version_prefix + pattern
};

// What a matching rule does with the entry; "rest" is the name after the pattern.
enum rule_action {
  WRITE_AS,         // write as `dest` in the rule's folder
  WRITE_NAME,       // write under its whole name in the rule's folder
  WRITE_REST,       // write as the rest in the rule's folder
  TOOL_CHAIN,       // WRITE_NAME, or for an alias the source's bytes under the alias name
  JAR_CLASS,        // put into the jar named by the location, as member rest
  CORE_FILE,        // delete the installed file when obsolete, else write below the cores
  OPTIONAL_LIBRARY, // WRITE_REST when the library is ticked
  PASS_OVER,        // carried, never installed
};

struct route_rule {
  rule_match match;
  const char *pattern;
  const char *suffix; // the name must also end with this, or null
  rule_action action;
  const char *key;    // location key of the rule's folder, or null for a folder fixed below root
  const char *subdir; // appended to the location ("theme/"), or the fixed folder itself
  const char *dest;   // WRITE_AS: the file name in the folder
  int antivirus;      // a kind of file that anti-virus programs tend to block
};

// In order: the first rule that matches decides. Entries of other releases
// and driver INFs never reach the table.
static const route_rule rules[] = {
    {RELEASE_NAME_IS, "/boards.txt", NULL, WRITE_AS, "BOARDS_SUBDIR", "", "boards.txt", 0},
    {RELEASE_NAME_IS, "/platform.txt", NULL, WRITE_AS, "BOARDS_SUBDIR", "", "platform.txt", 0},
    {NAME_BEGINS, "pellix_reboot", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_BEGINS, "pellix_restart", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_BEGINS, "pellix_post_compile", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_BEGINS, "pellix_gateway", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_BEGINS, "diskforge", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_IS, "pellix", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_IS, "pellix.exe", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_BEGINS, "pellix.app/", NULL, WRITE_NAME, "TOOL_SUBDIR", "", NULL, 1},
    {NAME_IS, "pellixkit.txt", NULL, WRITE_NAME, "VERSION_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "arm-none-eabi/", NULL, TOOL_CHAIN, "TOOL_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "arm/", NULL, TOOL_CHAIN, "TOOL_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "avrpellix/", NULL, TOOL_CHAIN, "TOOL_SUBDIR", "", NULL, 0},
    {RELEASE_BEGINS, "/", ".java", WRITE_REST, NULL, "src/", NULL, 0},
    {RELEASE_NAME_IS, "/keywords.txt", NULL, WRITE_AS, "KEYWORDS_SUBDIR", "", "keywords.txt", 0},
    {RELEASE_NAME_IS, "/keywords_pellix.txt", NULL, WRITE_AS, "KEYWORDS_SUBDIR", "",
     "keywords_pellix.txt", 0},
    {RELEASE_NAME_IS, "/theme.txt", NULL, WRITE_AS, "VERSION_SUBDIR", "theme/", "theme.txt", 0},
    {RELEASE_BEGINS, "/WINDOWS/pde.jar/", ".class", JAR_CLASS, "ARDUINO_JAR_FILE1", "", NULL, 1},
    {RELEASE_BEGINS, "/WINDOWS/arduino-core.jar/", ".class", JAR_CLASS, "ARDUINO_JAR_FILE2", "",
     NULL, 1},
    {RELEASE_BEGINS, "/WINDOWS/", NULL, PASS_OVER, NULL, "", NULL, 0},
    {NAME_BEGINS, "cores/", NULL, CORE_FILE, "CORES_SUBDIR", "", NULL, 0},
    {RELEASE_BEGINS, "/libraries/", NULL, WRITE_REST, "LIBRARY_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "examples/", NULL, WRITE_REST, "EXAMPLES_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "armlib/", NULL, WRITE_REST, "ARMLIB_SUBDIR", "", NULL, 0},
    {RELEASE_BEGINS, "/examples/", NULL, WRITE_REST, "EXAMPLES_SUBDIR", "", NULL, 0},
    {NAME_BEGINS, "libraries/", NULL, OPTIONAL_LIBRARY, "LIBRARY_SUBDIR", "", NULL, 0},
};

int is_current_version_entry(const char *name) {
  if (state.version_prefix_len <= 0)
    return 1;
  return strncmp(name, state.version_prefix, (size_t)state.version_prefix_len) == 0;
}

// @returns the name after the rule's pattern if the rule applies to it, else null
static const char *rule_rest(const route_rule *rule, const char *name) {
  int release = rule->match == RELEASE_NAME_IS || rule->match == RELEASE_BEGINS;
  // A release rule's pattern follows the release's prefix.
  const char *rest = release ? skip_prefix(name, get_version_prefix()) : name;
  rest = rest ? skip_prefix(rest, rule->pattern) : NULL;
  if (!rest)
    return NULL;
  if ((rule->match == NAME_IS || rule->match == RELEASE_NAME_IS) && rest[0])
    return NULL;
  if (rule->suffix && !ends_with(name, rule->suffix))
    return NULL;
  return rest;
}

// A path built from a missing location would land in the wrong place, so
// the entry fails instead.
// @returns the value of `key` for the detected release, or null (reason in
// last_error, naming the key and `name`)
static const char *need_location(const char *key, const char *name) {
  const char *value = location_lookup(key);
  if (!value)
    set_error("No install location \"%s\" for \"%s\".", key, name);
  return value;
}

// Writes entry `index` as root + LOC(key) + subdir + rel; a null key makes
// subdir a folder fixed below root.
// @returns 0 if written, -1 if not (reason in last_error)
static int write_below(const held_folder *root, const char *key, const char *subdir,
                       const char *rel, int index) {
  const char *folder = subdir;
  if (key) {
    const char *location = need_location(key, payload.names[index]);
    if (!location)
      return -1;
    folder = concat2(location, subdir);
  }
  return write_entry(root, folder, rel, index);
}

// @returns 0 if the tool chain file or alias was written, -1 if not (reason in last_error)
static int install_tool_chain(const route_rule *rule, const held_folder *root, int index) {
  const char *name = payload.names[index];
  const char *arrow = strstr(name, ALIAS_ARROW);
  if (!arrow)
    return write_below(root, rule->key, rule->subdir, name, index);
  size_t alias_len = (size_t)(arrow - name);
  if (alias_len >= WORK_SIZE) {
    set_error("The name \"%s\" is too long to install.", name);
    return -1;
  }
  char alias[WORK_SIZE];
  memcpy(alias, name, alias_len);
  alias[alias_len] = '\0';
  // Only earlier entries count: the run must already have been able to
  // install the source when it reaches the alias. The first entry of that
  // name is the one to take, so a first one at or after the alias means none.
  int source = payload_find(arrow + strlen(ALIAS_ARROW));
  if (source < 0 || source >= index) {
    set_error("internal file reference error!!");
    return -1;
  }
  const char *tools = need_location(rule->key, name);
  if (!tools)
    return -1;
  return write_entry(root, tools, alias, source);
}

// @returns 0 if the jar holds the class, -1 if not (reason in last_error)
static int install_jar_class(const route_rule *rule, const held_folder *root, int index,
                             const char *member) {
  const char *jar = need_location(rule->key, payload.names[index]);
  if (!jar)
    return -1;
  return patch_jar(root, member, index, jar);
}

// @returns 1 if core entry `index`, installed as `rel` below the cores, stands
// for a file to delete, else 0
static int is_deletion_order(int index, const char *rel) {
  if (is_current_version_entry("0022/") || is_current_version_entry("0023/")) {
    for (const char *old : old_arduino_core_files) {
      if (strcmp(rel, old) == 0)
        return 1;
    }
  }
  return payload.sizes[index] == OBSOLETE_ENTRY_SIZE &&
         memcmp(payload.data[index], OBSOLETE_MARK, strlen(OBSOLETE_MARK)) == 0;
}

// Deletes root + LOC(CORES_SUBDIR) + rel if it exists.
// @returns 0 if the file is gone, -1 if it stays (reason in last_error)
static int delete_obsolete(const held_folder *root, const char *key, const char *rel,
                           const char *name) {
  const char *cores = need_location(key, name);
  if (!cores)
    return -1;
  if (install_change_planned(INSTALL_DELETE_FILE, root->name, cores, rel, -1))
    return 0;
  // A cut path could name some other file, so it is refused instead.
  if (strlen(root->name) + strlen(cores) + strlen(rel) >= PATH_BUFFER_SIZE) {
    set_error("Unable to delete \"%s%s\": its full path is longer than %d characters.", cores, rel,
              PATH_BUFFER_SIZE - 1);
    return -1;
  }
  char path[PATH_BUFFER_SIZE]; // the file below the root; its folder is entered, never made
  snprintf(path, sizeof path, "%s%s", cores, rel);
  char *file_name = strrchr(path, '/');
  file_name = file_name ? file_name + 1 : path;
  char folder[PATH_BUFFER_SIZE];
  snprintf(folder, sizeof folder, "%.*s", (int)(file_name - path), path);
  int entered = enter_folder(SLOT_WRITES, root, folder, 0);
  if (entered > 0)
    return 0; // its folder is missing, so the file is too
  below_file deleted = entered == 0 ? delete_file_below(file_name) : BELOW_FILE_FAILED;
  if (deleted == BELOW_FILE_OK) {
    install_change_made(INSTALL_DELETE_FILE, root->name, cores, rel, -1);
    return 0;
  }
  if (deleted == BELOW_FILE_ABSENT)
    return 0;
  if (entered == 0)
    refuse_found(deleted, path, "Unable to delete");
  return -1;
}

// @returns 0 if the core file was written or deleted as it asks, -1 if not
// (reason in last_error)
static int install_core_file(const route_rule *rule, const held_folder *root, int index,
                             const char *rel) {
  const char *name = payload.names[index];
  if (is_deletion_order(index, rel))
    return delete_obsolete(root, rule->key, rel, name);
  if (strcmp(rel, "keywords.txt") == 0)
    return write_below(root, "BOARDS_SUBDIR", "", "keywords.txt", index);
  const char *slash = strrchr(rel, '/');
  if (!slash) {
    // A message of its own, deliberately: the entry fails naming itself,
    // rather than with whatever an earlier failure left in last_error.
    set_error("Core file \"%s\" is not within a core folder.", name);
    return -1;
  }
  const char *cores = need_location(rule->key, name);
  if (!cores)
    return -1;
  char folder[WORK_SIZE];
  int folder_len = (int)(slash - rel) + 1;
  if (snprintf(folder, sizeof folder, "%s%.*s", cores, folder_len, rel) >= (int)sizeof folder) {
    set_error("The name \"%s\" is too long to install.", name);
    return -1;
  }
  return write_entry(root, folder, slash + 1, index);
}

// @returns 1 if `rel`, a name below libraries/, is a file of a ticked
// library, else 0
static int library_file_chosen(const char *rel) {
  const char *slash = strchr(rel, '/');
  if (!slash)
    return 0; // a library's description or picture
  size_t len = (size_t)(slash - rel);
  if (len >= LIBRARY_NAME_SIZE)
    return 0; // longer than any listed library
  char library[LIBRARY_NAME_SIZE];
  memcpy(library, rel, len);
  library[len] = '\0';
  return library_selected(library);
}

// @returns 0 if the library file was written or its library is not ticked,
// -1 if it failed (reason in last_error)
static int install_library(const route_rule *rule, const held_folder *root, int index,
                           const char *rel) {
  if (!library_file_chosen(rel))
    return 0;
  return write_below(root, rule->key, rule->subdir, rel, index);
}

// @returns 0 if the entry was handled as the rule says, -1 if not (reason in last_error)
static int apply_rule(const route_rule *rule, const held_folder *root, int index,
                      const char *rest) {
  const char *name = payload.names[index];
  switch (rule->action) {
  case WRITE_AS:
    return write_below(root, rule->key, rule->subdir, rule->dest, index);
  case WRITE_NAME:
    return write_below(root, rule->key, rule->subdir, name, index);
  case WRITE_REST:
    return write_below(root, rule->key, rule->subdir, rest, index);
  case TOOL_CHAIN:
    return install_tool_chain(rule, root, index);
  case JAR_CLASS:
    return install_jar_class(rule, root, index, rest);
  case CORE_FILE:
    return install_core_file(rule, root, index, rest);
  case OPTIONAL_LIBRARY:
    return install_library(rule, root, index, rest);
  case PASS_OVER:
    break;
  }
  return 0;
}

// Finds the rule that decides entry `index` (within the table) and sets
// antivirus_hint from it, cleared when no rule applies.
// @returns the rule, with the name after its pattern in *rest, or null when
// the entry passes over before any rule
static const route_rule *find_rule(int index, const char **rest) {
  state.antivirus_hint = 0;
  const char *name = payload.names[index];
  if (name[0] >= '0' && name[0] <= '9' && !is_current_version_entry(name))
    return NULL; // another Arduino release
  if (ends_with(name, ".inf"))
    return NULL; // the driver package installs these
  for (const route_rule &rule : rules) {
    *rest = rule_rest(&rule, name);
    if (!*rest)
      continue;
    state.antivirus_hint = rule.antivirus;
    return &rule;
  }
  return NULL; // pictures, the driver catalogue, build notes
}

int install_entry(const held_folder *root, int index) {
  state.antivirus_hint = 0;
  if (index < 0 || index >= payload.count) {
    set_error("Internal error: entry %d is not in the installer's file table.", index);
    return -1;
  }
  const char *rest;
  const route_rule *rule = find_rule(index, &rest);
  return rule ? apply_rule(rule, root, index, rest) : 0;
}

entry_kind route_entry(int index, jar_route *jar) {
  state.antivirus_hint = 0;
  if (index < 0 || index >= payload.count)
    return ENTRY_FOLDER;
  const char *rest;
  const route_rule *rule = find_rule(index, &rest);
  if (!rule)
    return ENTRY_PASSED_OVER;
  switch (rule->action) {
  case PASS_OVER:
    return ENTRY_PASSED_OVER;
  case OPTIONAL_LIBRARY:
    return library_file_chosen(rest) ? ENTRY_FOLDER : ENTRY_PASSED_OVER;
  case JAR_CLASS:
    jar->jar = location_lookup(rule->key);
    jar->member = rest;
    return jar->jar ? ENTRY_JAR_MEMBER : ENTRY_FOLDER;
  default:
    return ENTRY_FOLDER;
  }
}
