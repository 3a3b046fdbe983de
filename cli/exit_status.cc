// exit_status.cc -- what pellixkit-install's exit status says happened

#include "cli/exit_status.h"

static const char *const meanings[EXIT_STATUS_COUNT] = {
    "installed (and the driver installed, present, or skipped by request)",
    "bad usage",
    "the folder is not a supported Arduino folder",
    "a newer Pellixkit is installed there",
    "the install stopped at an entry, or was refused before the first write",
    "the files are installed but the driver was not (not an administrator, or the system refused)",
    "another installation into that folder is running",
    "--verify: something is missing or different (listed)",
    "the disk that holds the folder has too little free space (nothing was written)",
    "a file the install changes is in use by another program (nothing was written)",
    "this program is damaged (its payload does not match its checksum): download it again "
    "(nothing was written)",
    "--uninstall: the folder holds no whole record of a Pellixkit install to undo (nothing was "
    "changed)",
};

const char *exit_status_meaning(int status) {
  // 9 reaches the last row; 10 and -1 give an empty string.
  return status >= 0 && status < EXIT_STATUS_COUNT ? meanings[status] : "";
}
