// removal_setup.h -- after an install: the uninstaller into the Arduino folder and its Apps &
// features entry

#ifndef PELLIXKIT_CLI_REMOVAL_SETUP_H
#define PELLIXKIT_CLI_REMOVAL_SETUP_H

struct held_folder;

// What set_up_removal did.
enum removal_setup {
  REMOVAL_REGISTERED,  // the uninstaller is in the folder and the entry is written
  REMOVAL_UNAVAILABLE, // the system has no Apps & features: nothing was written
  REMOVAL_FAILED,      // the uninstaller or the entry could not be written (reason in last_error)
};

// After a completed install into the held folder `root` (the path it was
// chosen by in state.arduino_dir): writes the uninstaller program the
// installer carries to the top of the folder as a file the install created
// (write_recorded_file: its undo record lists it first, so an uninstall
// removes it), then the folder's Apps & features entry (apps_entry.h),
// whose size is the payload's and the uninstaller's. Neither failure
// undoes the install: the caller reports it and goes on.
// @returns what was done
removal_setup set_up_removal(const held_folder *root);

// Sets state.removal_room to the uninstaller's bytes where the system has
// Apps & features, so that an install's check counts its room; call it at
// the program's start.
void count_removal_room(void);

// The sentence an install's output and log give for `result` (with
// last_error's reason for REMOVAL_FAILED), or null for
// REMOVAL_UNAVAILABLE. @returns a static text
const char *removal_setup_text(removal_setup result);

#endif
