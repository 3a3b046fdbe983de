// apps-entry-posix.cc -- the stand-in for the Uninstall key: files in the simulated Windows system

#include "install/apps_entry.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/is_admin.h"
#include "driver/simulated_windows.h"
#include "install/last_error.h"

// The roots an entry can be under, the administrator's first.
static const char *const ROOTS[] = {"HKLM", "HKCU"};

int full_folder_path(const char *folder, char *full) {
  char resolved[PATH_MAX];
  if (!realpath(folder, resolved) || strlen(resolved) + 2 > PATH_BUFFER_SIZE) {
    set_error("The full path of \"%s\" is unknown: %s", folder, strerror(errno));
    return -1;
  }
  snprintf(full, PATH_BUFFER_SIZE, "%s%s", resolved, strcmp(resolved, "/") ? "/" : "");
  return 0;
}

int apps_entries_available(void) {
  char path[1024];
  struct stat info;
  return simulated_path(path, sizeof path, "uninstall") == 0 && stat(path, &info) == 0 &&
         S_ISDIR(info.st_mode);
}

// Puts the stand-in's file of the entry of `folder` under `root` into
// `path` (1024 bytes), and the folder's full path into `full`.
// @returns 0, or -1 if there is no such place (reason in last_error)
static int entry_file(const char *folder, const char *root, char *path, char *full) {
  char key[APPS_KEY_SIZE];
  if (apps_entry_key(folder, full, key) != 0)
    return -1;
  char rel[128];
  snprintf(rel, sizeof rel, "uninstall/%s/%s", root, key);
  if (!apps_entries_available() || simulated_path(path, 1024, rel) != 0) {
    set_error("This system has no Apps & features.");
    return -1;
  }
  return 0;
}

int write_apps_entry(const char *folder, uint64_t bytes) {
  const char *root = ROOTS[is_admin() ? 0 : 1];
  char path[1024], full[PATH_BUFFER_SIZE];
  if (entry_file(folder, root, path, full) != 0)
    return -1;
  DWORD refused = simulated_refusal("uninstall/refuse_write");
  if (refused) {
    set_error("The entry in Apps & features could not be written (%s\\%s...): Windows error %u.",
              root, UNINSTALL_KEY, (unsigned)refused);
    return -1;
  }
  apps_value values[APPS_VALUE_COUNT];
  apps_entry_values(full, bytes, values);
  // The root's folder, made with its first entry.
  char root_folder[1024];
  snprintf(root_folder, sizeof root_folder, "%.*s", (int)(strrchr(path, '/') - path), path);
  mkdir(root_folder, 0755);
  FILE *file = fopen(path, "w");
  for (int i = 0; file && i < APPS_VALUE_COUNT; i++)
    fprintf(file, "%s\t%s\t%s\n", values[i].name, values[i].number ? "REG_DWORD" : "REG_SZ",
            values[i].text);
  if (!file || fclose(file) != 0) {
    set_error("The entry in Apps & features could not be written (%s): %s", path, strerror(errno));
    return -1;
  }
  return 0;
}

int delete_apps_entry(const char *folder) {
  for (const char *root : ROOTS) {
    char path[1024], full[PATH_BUFFER_SIZE];
    if (entry_file(folder, root, path, full) != 0)
      return -1;
    if (unlink(path) != 0 && errno != ENOENT) {
      set_error("The entry in Apps & features could not be deleted (%s): %s", path,
                strerror(errno));
      return -1;
    }
  }
  return 0;
}
