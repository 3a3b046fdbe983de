// exit_status.h -- what pellixkit-install's exit status says happened

#ifndef PELLIXKIT_CLI_EXIT_STATUS_H
#define PELLIXKIT_CLI_EXIT_STATUS_H

enum ExitStatus {
  EXIT_INSTALLED = 0,     // installed (or removed); the driver installed, present or skipped
  EXIT_USAGE = 1,         // bad usage
  EXIT_NOT_ARDUINO = 2,   // the folder is not a supported Arduino folder
  EXIT_NEWER = 3,         // a newer Pellixkit is installed there
  EXIT_STOPPED = 4,       // the install stopped at an entry
  EXIT_NO_DRIVER = 5,     // the files are installed but the driver was not
  EXIT_FOLDER_BUSY = 6,   // another installation into that folder is running, or no lock
  EXIT_NOT_INTACT = 7,    // --verify: something is missing or different
  EXIT_NO_SPACE = 8,      // refused before the first write: too little free space on the disk
  EXIT_IN_USE = 9,        // refused before the first write: another program holds a file
  EXIT_DAMAGED = 10,      // the program itself is damaged: nothing was done, download it again
  EXIT_NO_RECORD = 11,    // --uninstall: no record of an install to undo, or one not whole
  EXIT_STATUS_COUNT = 12, // the number of statuses
};

// @returns what `status` means, for --help and the log
const char *exit_status_meaning(int status);

#endif
