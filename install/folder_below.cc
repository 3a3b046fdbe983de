// folder_below.cc -- what both platform halves of folder_below share: paths, folder steps, refusals

#include "install/folder_below.h"

#include <stdio.h>
#include <string.h>

#include "core/system_error.h"
#include "install/last_error.h"

int next_folder_step(const char *path, size_t *done, size_t root_len, folder_step *step) {
  for (const char *slash = strchr(path + *done, '/'); slash; slash = strchr(path + *done, '/')) {
    int len = (int)(slash - (path + *done));
    snprintf(step->name, sizeof step->name, "%.*s", len, path + *done);
    *done += (size_t)len + 1;
    if (len == 0 || strcmp(step->name, ".") == 0)
      continue;
    if (strcmp(step->name, "..") == 0) {
      set_error("Trying to create directory \"%s\", but not within \"%.*s\"", path, (int)root_len,
                path);
      return -1;
    }
    snprintf(step->path, sizeof step->path, "%.*s", (int)*done, path);
    snprintf(step->rel, sizeof step->rel, "%.*s", (int)(*done - 1 - root_len), path + root_len);
    return 1;
  }
  return 0;
}

int folder_path(char *path, const char *root, const char *folder) {
  if (snprintf(path, PATH_BUFFER_SIZE, "%s%s", root, folder) < PATH_BUFFER_SIZE)
    return 0;
  set_error("Unable to open directory \"%s%s\": the path is longer than %d characters.", root,
            folder, PATH_BUFFER_SIZE - 1);
  return -1;
}

int refuse_link(const char *rel) {
  set_error("\"%s\" is a link.  The installer does not follow links inside the Arduino folder.",
            rel);
  return -1;
}

int refuse_shared(const char *rel) {
  set_error("\"%s\" has more than one hard link.  The installer does not change a file inside the "
            "Arduino folder that also has other names.",
            rel);
  return -1;
}

int refuse_special(const char *rel) {
  set_error("\"%s\" is a FIFO, device or socket.  The installer writes only into plain files.",
            rel);
  return -1;
}

int refuse_found(below_file kind, const char *rel, const char *otherwise) {
  switch (kind) {
  case BELOW_FILE_LINK:
    return refuse_link(rel);
  case BELOW_FILE_SHARED:
    return refuse_shared(rel);
  case BELOW_FILE_SPECIAL:
    return refuse_special(rel);
  default:
    set_error("%s \"%s\".%s", otherwise, rel, take_system_error());
    return -1;
  }
}

int folder_replaced(const char *root) {
  set_error("\"%s\" is no longer the folder that was checked: it was moved or replaced since.  "
            "Nothing was installed; choose the folder again.",
            root);
  return -1;
}

const folder_identity *checked_identity_for(const char *root) {
  return strcmp(root, state.checked_dir) == 0 ? &state.checked_identity : NULL;
}
