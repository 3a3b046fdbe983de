// file_writer.cc -- write payload entries below a root folder, creating directories within it

#include "install/file_writer.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "core/installer_state.h"
#include "core/portable.h"
#include "install/entry_copy.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "payload/payload.h"

enum { MAX_PATH_CHARS = PATH_BUFFER_SIZE - 1 };

int dir_exists(const char *path) {
  struct stat info;
  if (!path[0] || stat(path, &info) != 0)
    return 0;
  return S_ISDIR(info.st_mode) ? 1 : 0;
}

int make_dir_within(const char *path, const char *root) {
  if (dir_exists(path))
    return 0;
  if (!dir_exists(root)) {
    set_error("Directory \"%s\" does not exist!", root);
    return -1;
  }
  size_t root_len = strlen(root);
  if (strncmp(path, root, root_len) != 0) {
    set_error("Trying to create directory \"%s\", but not within \"%s\"", path, root);
    return -1;
  }
  // A cut path would create the wrong directory, so a path that does not
  // fit is refused rather than shortened.
  if (strlen(path) > MAX_PATH_CHARS) {
    set_error("Unable to create directory \"%s\": the path is longer than %d characters.", path,
              MAX_PATH_CHARS);
    return -1;
  }
  char partial[PATH_BUFFER_SIZE];
  for (const char *slash = strchr(path + root_len, '/'); slash; slash = strchr(slash + 1, '/')) {
    size_t len = (size_t)(slash - path) + 1;
    memcpy(partial, path, len);
    partial[len] = '\0';
    if (dir_exists(partial))
      continue;
    if (make_one_dir(partial) != 0) {
      set_error("Unable to create directory \"%s\".", partial);
      return -1;
    }
    if (!dir_exists(partial)) {
      set_error("Could not create directory \"%s\"!", partial);
      return -1;
    }
  }
  if (dir_exists(path))
    return 0;
  set_error("Could not create directory \"%s\"!", path);
  return -1;
}

// A folder is known to exist when it is known_dir or one of its parents:
// entries come sorted by name, so most go into the folder of the one
// before or near it, and each folder is made or tested about once per run.
// @returns 1 if the folder named by the first `len` characters of `path`
// (ending with "/") is known to exist, else 0
static int is_known_dir(const char *path, size_t len) {
  return len > 0 && strncmp(state.known_dir, path, len) == 0;
}

// Creates root + subdir and each folder of rel below it that is not known
// to exist, and remembers the deepest one in known_dir. When `quick`, a
// folder whose parent exists is made with one call, and its path is walked
// from the root only when that fails; else every folder is walked, which
// also finds one that a creation reporting success did not leave.
// @returns 0 if they all exist, -1 if not (reason in last_error)
static int make_entry_dirs(const char *root, const char *subdir, const char *rel, int quick) {
  char path[PATH_BUFFER_SIZE];
  int base_len = snprintf(path, sizeof path, "%s%s", root, subdir);
  if (!is_known_dir(path, (size_t)base_len) && make_dir_within(path, root) != 0)
    return -1;
  for (const char *slash = strchr(rel, '/'); slash; slash = strchr(slash + 1, '/')) {
    int len = base_len + (int)(slash - rel) + 1;
    snprintf(path + base_len, sizeof path - base_len, "%.*s", len - base_len, rel);
    if (is_known_dir(path, (size_t)len) || (quick && make_one_dir(path) == 0))
      continue;
    if (make_dir_within(path, root) != 0)
      return -1;
  }
  snprintf(state.known_dir, sizeof state.known_dir, "%s", path);
  return 0;
}

// What each failed copy says, before the file's name.
static const char *const COPY_FAILURES[] = {
    NULL,                          // ENTRY_COPIED
    "Unable to write file",        // ENTRY_NOT_OPENED
    "Error while writing to file", // ENTRY_NOT_WRITTEN
    "Error closing file",          // ENTRY_NOT_CLOSED
};

int write_entry(const char *root, const char *subdir, const char *rel, int index) {
  if (install_change_planned(INSTALL_WRITE_FILE, root, subdir, rel, index))
    return 0;
  if (strlen(root) + strlen(subdir) + strlen(rel) > MAX_PATH_CHARS) {
    set_error("Unable to write file \"%s%s\": its full path is longer than %d characters.", subdir,
              rel, MAX_PATH_CHARS);
    return -1;
  }
  char path[PATH_BUFFER_SIZE];
  snprintf(path, sizeof path, "%s%s%s", root, subdir, rel);
  const char *file_name = strrchr(path, '/');
  int known = file_name && is_known_dir(path, (size_t)(file_name - path) + 1);
  if (!known && make_entry_dirs(root, subdir, rel, 1) != 0)
    return -1;
  entry_copy_result copied = copy_entry_to_file(index, path);
  if (copied == ENTRY_NOT_OPENED) {
    // A folder may have gone since it was made, or a quick creation may
    // have left nothing: walking them all makes or names it.
    state.known_dir[0] = '\0';
    if (make_entry_dirs(root, subdir, rel, 0) != 0)
      return -1;
    copied = copy_entry_to_file(index, path);
  }
  if (copied != ENTRY_COPIED) {
    set_error("%s \"%s%s\".", COPY_FAILURES[copied], subdir, rel);
    return -1;
  }
  install_change_made(INSTALL_WRITE_FILE, root, subdir, rel, index);
  return 0;
}
