// write_paths.cc -- check every folder and jar an install run will write under, before it starts
//
// A name the program cannot reach would otherwise stop the run half-way,
// with part of the files written.

#include "install/write_paths.h"

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include <zip.h>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "install/path_encoding.h"
#include "install/routing.h"
#include "payload/payload.h"

// Every place the run writes under, below the root: each folder ("" or
// ending with "/") with the names of the files written into it or deleted
// from it, and the jars.
static std::map<std::string, std::set<std::string>> folders;
static std::set<std::string> jars;

static void note_place(const InstallChange *change) {
  if (change->kind == INSTALL_PUT_MEMBER) {
    jars.insert(change->folder);
    return;
  }
  std::string path = std::string(change->folder) + change->name;
  size_t slash = path.rfind('/');
  size_t len = slash == std::string::npos ? 0 : slash + 1;
  folders[path.substr(0, len)].insert(path.substr(len));
}

static const InstallWatcher place_watcher = {1, note_place};

// Notes the place of every entry up to the first that routing refuses.
static void gather_places(const held_folder *root) {
  folders.clear();
  jars.clear();
  const InstallWatcher *watcher = state.install_watcher;
  state.install_watcher = &place_watcher;
  for (int index = 0; index < payload.count; index++) {
    if (install_entry(root, index) < 0)
      break;
  }
  state.install_watcher = watcher;
}

// Adds to last_error that the run has not begun.
// @returns -1
static int nothing_installed(void) {
  char message[LAST_ERROR_SIZE];
  snprintf(message, sizeof message, "%s", get_last_error());
  set_error("%s Nothing was installed.", message);
  return -1;
}

// Walks to `folder` as the run will, from the held root and following no
// link, and looks at each of its `files` there: a missing folder is made
// by the run, but a link, a file with other names, a FIFO, device or
// socket, or a folder where a file goes would stop it half-way.
// @returns 0 if the run can write there, -1 if not (reason in last_error)
static int folder_reachable(const held_folder *root, const std::string &folder,
                            const std::set<std::string> &files) {
  int entered = enter_folder(SLOT_WRITES, root, folder.c_str(), 0);
  if (entered < 0)
    return nothing_installed();
  for (const std::string &file : files) {
    below_file kind = entered == 0 ? file_kind_below(file.c_str()) : BELOW_FILE_ABSENT;
    if (kind != BELOW_FILE_OK && kind != BELOW_FILE_ABSENT) {
      refuse_found(kind, (folder + file).c_str(), "Unable to write file");
      return nothing_installed();
    }
  }
  return 0;
}

// @returns 0 if the jar opens as the run will open it, -1 if not (reason in last_error)
static int jar_reachable(const held_folder *root, const std::string &jar) {
  zip_t *archive = open_jar(root, jar.c_str());
  if (!archive)
    return nothing_installed();
  discard_jar(archive);
  return 0;
}

int check_write_paths(const held_folder *root) {
  if (!path_encoding_usable(root->name))
    return -1;
  gather_places(root);
  int result = 0;
  for (auto place = folders.begin(); result == 0 && place != folders.end(); ++place) {
    std::string path = root->name + place->first;
    if (!path_encoding_usable(path.c_str()) ||
        folder_reachable(root, place->first, place->second) < 0)
      result = -1;
  }
  for (auto jar = jars.begin(); result == 0 && jar != jars.end(); ++jar) {
    std::string path = root->name + *jar;
    if (!path_encoding_usable(path.c_str()) || jar_reachable(root, *jar) < 0)
      result = -1;
  }
  leave_folder(SLOT_WRITES);
  return result;
}
