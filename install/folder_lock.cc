// folder_lock.cc -- the lock file's name and the refusal texts, shared by the platform halves

#include "install/folder_lock.h"

#include "install/last_error.h"
#include "install/shown_path.h"

const char FOLDER_LOCK_FILE[] = ".pellixkit-install.lock";

int folder_lock_refused(const char *root) {
  set_error("Another installation into \"%s\" is running.  Wait for it to finish, then try again.",
            shown_path(root));
  return -1;
}

int folder_lock_not_plain(const char *root) {
  set_error("The install lock of \"%s\" could not be taken: \"%s\" is not a plain file of its "
            "own.  Nothing was installed.",
            shown_path(root), FOLDER_LOCK_FILE);
  return -1;
}
