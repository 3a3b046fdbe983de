// shell_folders.h -- the well-known folders the default folder search starts from
//
// On Windows these are the shell's special folders. The POSIX stand-in
// answers for them with: the 32-bit Program Files folder "/opt", the
// Program Files folder "/usr/share", the Documents and Desktop folders from
// the user's XDG user-dirs (HOME/.config/user-dirs.dirs, read only when it
// is a plain file, else HOME/Documents and HOME/Desktop), HOME as
// home_folder gives it. Tests move the two fixed folders below the
// directory named by the environment variable PELLIXKIT_TEST_SHELL_ROOT
// (caller_variable: a privileged run of a build without test variables
// ignores it); the installer itself never sets it.

#ifndef PELLIXKIT_ARDUINO_SHELL_FOLDERS_H
#define PELLIXKIT_ARDUINO_SHELL_FOLDERS_H

enum {
  CSIDL_PERSONAL = 0x05,         // the user's Documents folder
  CSIDL_DESKTOPDIRECTORY = 0x10, // the user's Desktop folder
  CSIDL_PROGRAM_FILES = 0x26,    // Program Files
  CSIDL_PROGRAM_FILESX86 = 0x2a, // Program Files for 32-bit programs
};

// The root of the system drive: the search's last base and the proposal
// when nothing better exists.
extern const char system_drive_root[];

// Writes the path of folder `csidl` (one of the above) into `buffer`
// (260 bytes), in the platform's own form and without a trailing separator.
// The folder need not exist: the POSIX stand-in gives the Documents and
// Desktop folders as the user-dirs name them, existing or not, and gives a
// missing fixed folder as none. Callers test the folders they use.
// @returns 1 if the folder was given, 0 if there is none
int shell_folder_path(int csidl, char *buffer);

#endif
