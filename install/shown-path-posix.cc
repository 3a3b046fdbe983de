// shown-path-posix.cc -- paths are shown as they are kept, with "/"

#include "install/shown_path.h"

const char *shown_path(const char *path) {
  return path;
}

void unshown_path(char *) {}

void folder_name_as_on_disk(char *) {}
