// write_paths.cc -- check every folder and jar an install run will write under, before it starts
//
// A name the program cannot reach would otherwise stop the run half-way,
// with part of the files written.

#include "install/write_paths.h"

#include <string.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include <zip.h>

#include "core/installer_state.h"
#include "install/file_writer.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "install/path_encoding.h"
#include "install/routing.h"
#include "payload/payload.h"

// Every place the run writes under, below the root: folders ending with
// "/", and jars.
static std::set<std::string> folders;
static std::set<std::string> jars;

static void note_place(const InstallChange *change) {
  if (change->kind == INSTALL_PUT_MEMBER) {
    jars.insert(change->folder);
    return;
  }
  const char *slash = strrchr(change->name, '/');
  size_t len = slash ? (size_t)(slash - change->name) + 1 : 0;
  folders.insert(std::string(change->folder) + std::string(change->name, len));
}

static const InstallWatcher place_watcher = {1, note_place};

// Notes the place of every entry up to the first that routing refuses.
static void gather_places(const char *root) {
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

// The deepest part of `path` that exists must be a folder, or the run
// could not make the rest.
// @returns 0 if so, -1 if not (reason in last_error)
static int folder_reachable(const std::string &path) {
  std::string part = path;
  while (!dir_exists(part.c_str())) {
    struct stat info;
    std::string name = part.substr(0, part.size() - 1);
    if (stat(name.c_str(), &info) == 0) {
      set_error("Unable to reach folder \"%s\": \"%s\" is not a folder. Nothing was installed.",
                path.c_str(), name.c_str());
      return -1;
    }
    size_t slash = part.size() < 2 ? std::string::npos : part.rfind('/', part.size() - 2);
    if (slash == std::string::npos) {
      set_error("Unable to reach folder \"%s\". Nothing was installed.", path.c_str());
      return -1;
    }
    part.resize(slash + 1);
  }
  return 0;
}

// @returns 0 if the jar opens as the run will open it, -1 if not (reason in last_error)
static int jar_reachable(const std::string &path) {
  zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, NULL);
  if (!archive) {
    set_error("Unable to open \"%s\". Nothing was installed.", path.c_str());
    return -1;
  }
  zip_discard(archive);
  return 0;
}

int check_write_paths(const char *root) {
  if (!path_encoding_usable(root))
    return -1;
  gather_places(root);
  std::string previous;
  // Reaching a folder reaches its parents too, so only the deepest of each
  // branch is tested: in sorted order a parent comes just before its child.
  for (auto place = folders.rbegin(); place != folders.rend(); ++place) {
    if (previous.compare(0, place->size(), *place) == 0)
      continue;
    previous = *place;
    std::string path = root + *place;
    if (!path_encoding_usable(path.c_str()) || folder_reachable(path) < 0)
      return -1;
  }
  for (const std::string &jar : jars) {
    std::string path = root + jar;
    if (!path_encoding_usable(path.c_str()) || jar_reachable(path) < 0)
      return -1;
  }
  return 0;
}
