// folder_lock.cc -- the refusal text, shared by the platform halves

#include "install/folder_lock.h"

#include "install/last_error.h"

int folder_lock_refused(const char *root) {
  set_error("Another installation into \"%s\" is running.  Wait for it to finish, then try again.",
            root);
  return -1;
}
