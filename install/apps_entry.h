// apps_entry.h -- the Arduino folder's entry in Apps & features, which runs its uninstaller
//
// An install registers one entry per Arduino folder under the Uninstall
// key (Software\Microsoft\Windows\CurrentVersion\Uninstall) of HKLM when
// the run may act as an administrator, else of HKCU, with the values
// Windows shows and the commands it runs: the uninstaller the install put
// at the top of the folder (UNINSTALLER_NAME), with a confirmation and a
// progress window, or quietly with /VERYSILENT. The key's name holds a
// hash of the folder's full path as Windows compares names, so each folder
// has its own entry and a repair rewrites it.
//
// On Linux a stand-in (apps-entry-posix.cc) keeps the entries in the
// simulated Windows system (driver/simulated_windows.h), when it holds the
// folder "uninstall/": one file "uninstall/ROOT/KEY" (ROOT "HKLM" or
// "HKCU") with a line "NAME<tab>TYPE<tab>VALUE" per value, as
// `reg query` lists them; a file "uninstall/refuse_write" makes writes
// fail with the error code it holds. Without that folder the system has no
// Apps & features, and an install registers nothing.

#ifndef PELLIXKIT_INSTALL_APPS_ENTRY_H
#define PELLIXKIT_INSTALL_APPS_ENTRY_H

#include <stdint.h>

#include "core/installer_state.h"

// The uninstaller's name at the top of the Arduino folder.
extern const char UNINSTALLER_NAME[];

// The switch of QuietUninstallString: nothing shown, the result in the exit status.
#define QUIET_SWITCH "/VERYSILENT"

// Room for a key name and for a value's text.
enum { APPS_KEY_SIZE = 64, APPS_TEXT_SIZE = PATH_BUFFER_SIZE + 64 };

// One value of the entry.
struct apps_value {
  const char *name;          // the value's name, as Windows reads it
  int number;                // 1 for a REG_DWORD, 0 for a REG_SZ
  char text[APPS_TEXT_SIZE]; // the string; for a number, its decimal digits
};

// The values of an entry, in the order they are written.
enum { APPS_VALUE_COUNT = 10 };

// Puts the full path of the folder `folder` (the program's form, ending
// with "/") into `full` (PATH_BUFFER_SIZE bytes), in the program's form.
// Each platform half has its own.
// @returns 0, or -1 if it cannot be made (reason in last_error)
int full_folder_path(const char *folder, char *full);

// Fills `values` for the folder with the full path `full` (ending with
// "/"), whose installed files take `bytes` on the disk.
void apps_entry_values(const char *full, uint64_t bytes, apps_value values[APPS_VALUE_COUNT]);

// Puts the full path of the folder `folder` (ending with "/") into `full`
// (PATH_BUFFER_SIZE bytes) and its entry's key name into `key`
// (APPS_KEY_SIZE bytes): "Pellixkit-1.27-" and 16 hexadecimal digits.
// @returns 0, or -1 if the full path is unknown (reason in last_error)
int apps_entry_key(const char *folder, char *full, char *key);

// @returns 1 where entries can be written (Windows; on Linux the stand-in
// with its folder), else 0
int apps_entries_available(void);

// Writes the entry of the folder `folder` (ending with "/"), whose
// installed files take `bytes`: every value, under HKLM when the process
// may act as an administrator, else HKCU, replacing an entry there.
// @returns 0, or -1 if it could not be written whole (reason, naming the
// key, in last_error)
int write_apps_entry(const char *folder, uint64_t bytes);

// Deletes the entry of the folder `folder` (ending with "/") from HKLM and
// HKCU, wherever there is one.
// @returns 0 when no entry of it is left, -1 if one could not be deleted
// (reason in last_error)
int delete_apps_entry(const char *folder);

// For the platform halves: the Uninstall key's path below a root.
extern const char UNINSTALL_KEY[];

#endif
