// shell-folders-win32.cc -- the Windows shell's special folders

#include "arduino/shell_folders.h"

// After our header: the shell's header defines the CSIDL names as macros.
#include <windows.h>

#include <shlobj.h>

const char system_drive_root[] = "C:/";

int shell_folder_path(int csidl, char *buffer) {
  // No owner window, and a missing folder is not created.
  if (SHGetSpecialFolderPathA(NULL, buffer, csidl, FALSE))
    return 1;
  buffer[0] = '\0';
  return 0;
}
