// environment.h -- what a POSIX run takes from its caller's environment
//
// A run with root's rights (or set-ID) may have been started with another
// user's environment (sudo -E, su without "-"), and must not let it choose
// where the run looks or writes. Such a privileged run ignores the test
// variables (PELLIXKIT_*) and TMPDIR, and takes the home folder from the
// password database. A build made for the test suites, which run as root
// and point the programs at test folders with these variables, trusts
// them in every run (PELLIXKIT_TEST_VARIABLES, see docs/security.md).
// The Windows programs have none of these variables.

#ifndef PELLIXKIT_CORE_ENVIRONMENT_H
#define PELLIXKIT_CORE_ENVIRONMENT_H

#include <stddef.h>

// @returns 1 when the run's effective user is root or differs from its
// real user (or the group so), else 0
int run_is_privileged(void);

// @returns the value of the test variable or TMPDIR `name`, or null when
// it is unset or the run does not take it from its caller
const char *caller_variable(const char *name);

// Puts the home folder of the user the run is for into `buffer` (`size`
// bytes): $HOME in a run that trusts its caller, else the password
// database's entry of the user sudo names (SUDO_UID), or else of the
// effective user.
// @returns 1 if `buffer` holds it, 0 if there is none
int home_folder(char *buffer, size_t size);

#endif
