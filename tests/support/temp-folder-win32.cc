// temp-folder-win32.cc -- temporary folders and their removal on Windows

#include "tests/support/temp_dir.h"

#include <stdio.h>
#include <windows.h>

#include <filesystem>

#include "core/portable.h"

std::string make_temp_folder(const std::string &prefix) {
  char parent[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof parent, parent);
  if (length == 0 || length >= sizeof parent)
    return "";
  for (unsigned attempt = 0; attempt < 1000; attempt++) {
    char folder[MAX_PATH + 64];
    snprintf(folder, sizeof folder, "%s%s%lu-%u", parent, prefix.c_str(), GetCurrentProcessId(),
             (unsigned)(GetTickCount() + attempt));
    if (make_one_dir(folder) != 0)
      continue;
    // The installer's folder texts use "/".
    std::string made = folder;
    for (char &c : made)
      if (c == '\\')
        c = '/';
    return made + "/";
  }
  return "";
}

void set_environment(const char *name, const char *value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value : "");
}

void remove_tree(const std::string &path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Folders have no owner to hand over here; see run_unprivileged.
void give_to_nobody(const std::string &) {}

int run_unprivileged(const std::function<int()> &) {
  return -1;
}
