// environment-posix.cc -- the caller's environment, trusted only in an unprivileged run

#include "core/environment.h"

#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// @returns 1 when the run takes the test variables, TMPDIR and HOME from
// its caller
static int trusts_caller(void) {
#ifdef PELLIXKIT_TEST_VARIABLES
  return 1;
#else
  return !run_is_privileged();
#endif
}

int run_is_privileged(void) {
  return geteuid() == 0 || geteuid() != getuid() || getegid() != getgid();
}

const char *caller_variable(const char *name) {
  return trusts_caller() ? getenv(name) : NULL;
}

// @returns the user sudo ran the program for: SUDO_UID when it is a plain
// number, else the effective user
static uid_t home_user(void) {
  const char *sudo = getenv("SUDO_UID");
  char *end;
  unsigned long uid = sudo && *sudo ? strtoul(sudo, &end, 10) : 0;
  return sudo && *sudo && *end == '\0' && uid == (uid_t)uid ? (uid_t)uid : geteuid();
}

int home_folder(char *buffer, size_t size) {
  const char *home = NULL;
  if (trusts_caller()) {
    home = getenv("HOME");
  } else {
    struct passwd *entry = getpwuid(home_user());
    home = entry ? entry->pw_dir : NULL;
  }
  if (!home || !home[0]) {
    buffer[0] = '\0';
    return 0;
  }
  int len = snprintf(buffer, size, "%s", home);
  return len > 0 && (size_t)len < size;
}
