// is-admin-posix.cc -- administrator check for POSIX builds
//
// The POSIX counterpart of the Windows access check: only the superuser may
// install drivers here. geteuid() cannot fail, so there is no failure path.

#include "driver/is_admin.h"

#include <unistd.h>

int is_admin(void) {
  return geteuid() == 0 ? 1 : 0;
}
