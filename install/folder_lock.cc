// folder_lock.cc -- the lock file's place and the refusal text, shared by the platform halves

#include "install/folder_lock.h"

#include <stdio.h>

#include "core/installer_state.h"
#include "install/last_error.h"

int folder_lock_path(const char *root, char *path) {
  int len = snprintf(path, PATH_BUFFER_SIZE, "%s%s", root, FOLDER_LOCK_FILE);
  return len >= 0 && len < PATH_BUFFER_SIZE ? 0 : -1;
}

int folder_lock_refused(const char *root) {
  set_error("Another installation into \"%s\" is running.  Wait for it to finish, then try again.",
            root);
  return -1;
}
