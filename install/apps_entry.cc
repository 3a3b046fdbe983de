// apps_entry.cc -- what the Apps & features entry of an Arduino folder holds

#include "install/apps_entry.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "install/folder_below.h"
#include "install/shown_path.h"
#include "install/version_marker.h"

#ifdef _WIN32
const char UNINSTALLER_NAME[] = "pellixkit-uninstall.exe";
#else
const char UNINSTALLER_NAME[] = "pellixkit-uninstall";
#endif

const char UNINSTALL_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The parts a value's text is made of.
enum value_text {
  TEXT_FIXED,       // the format alone
  TEXT_FOLDER,      // the folder as shown, without its last separator
  TEXT_LOCATION,    // the folder as shown, with it
  TEXT_UNINSTALLER, // the uninstaller's full path as shown
  TEXT_KIB,         // the installed size in KiB
};

// Each value: its name, whether it is a number, its text's format and what fills it.
struct value_rule {
  const char *name;   // the value's name
  int number;         // 1 for a REG_DWORD
  const char *format; // printf format of the text, with one %s for the part
  value_text part;    // what the %s stands for
};

// The values Apps & features reads, as Inno Setup and NSIS installers write them.
static const value_rule value_rules[APPS_VALUE_COUNT] = {
    {"DisplayName", 0, "Pellixkit " PELLIXKIT_VERSION " (%s)", TEXT_FOLDER},
    {"DisplayVersion", 0, PELLIXKIT_VERSION, TEXT_FIXED},
    {"Publisher", 0, "Pellixkit", TEXT_FIXED},
    {"InstallLocation", 0, "%s", TEXT_LOCATION},
    {"DisplayIcon", 0, "%s", TEXT_UNINSTALLER},
    {"UninstallString", 0, "\"%s\"", TEXT_UNINSTALLER},
    {"QuietUninstallString", 0, "\"%s\" " QUIET_SWITCH, TEXT_UNINSTALLER},
    {"EstimatedSize", 1, "%s", TEXT_KIB},
    {"NoModify", 1, "1", TEXT_FIXED},
    {"NoRepair", 1, "1", TEXT_FIXED},
};

void apps_entry_values(const char *full, uint64_t bytes, apps_value values[APPS_VALUE_COUNT]) {
  char location[PATH_BUFFER_SIZE];
  snprintf(location, sizeof location, "%s", shown_path(full));
  char folder[PATH_BUFFER_SIZE];
  snprintf(folder, sizeof folder, "%s", location);
  size_t length = strlen(folder);
  // "C:\" keeps its separator: "C:" alone names the drive's current folder.
  if (length > 1 && folder[length - 2] != ':')
    folder[length - 1] = '\0';
  char uninstaller[APPS_TEXT_SIZE];
  snprintf(uninstaller, sizeof uninstaller, "%s%s", location, UNINSTALLER_NAME);
  char kib[24];
  snprintf(kib, sizeof kib, "%" PRIu64, (bytes + 1023) / 1024);
  for (int i = 0; i < APPS_VALUE_COUNT; i++) {
    const value_rule &rule = value_rules[i];
    const char *parts[] = {"", folder, location, uninstaller, kib};
    values[i].name = rule.name;
    values[i].number = rule.number;
    snprintf(values[i].text, sizeof values[i].text, rule.format, parts[rule.part]);
  }
}

int apps_entry_key(const char *folder, char *full, char *key) {
  if (full_folder_path(folder, full) != 0)
    return -1;
  char folded[PATH_BUFFER_SIZE];
  if (fold_name(full, folded) != 0)
    snprintf(folded, sizeof folded, "%s", full);
  // FNV-1a: a spelling Windows takes for the same folder gives the same key.
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char *c = (const unsigned char *)folded; *c; c++)
    hash = (hash ^ *c) * 1099511628211ull;
  snprintf(key, APPS_KEY_SIZE, "Pellixkit-" PELLIXKIT_VERSION "-%016" PRIx64, hash);
  return 0;
}
