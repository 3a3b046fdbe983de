// shown-path-win32.cc -- paths shown with backslashes, folder names in their case on disk

#include "install/shown_path.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

const char *shown_path(const char *path) {
  static char buffers[2][1024];
  static int next;
  char *shown = buffers[next];
  next = !next;
  snprintf(shown, sizeof buffers[0], "%s", path);
  for (char *c = shown; *c; c++)
    if (*c == '/')
      *c = '\\';
  return shown;
}

void unshown_path(char *path) {
  for (char *c = path; *c; c++)
    if (*c == '\\')
      *c = '/';
}

void folder_name_as_on_disk(char *dir) {
  size_t len = strlen(dir);
  if (len < 2 || dir[len - 1] != '/')
    return;
  dir[len - 1] = '\0';
  char *name = strrchr(dir, '/');
  WIN32_FIND_DATAA found;
  // A name with wildcards would find some other folder.
  HANDLE search = name && !strpbrk(name, "*?") ? FindFirstFileA(dir, &found) : INVALID_HANDLE_VALUE;
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    if (strlen(found.cFileName) == strlen(name + 1))
      memcpy(name + 1, found.cFileName, strlen(found.cFileName));
  }
  dir[len - 1] = '/';
}
