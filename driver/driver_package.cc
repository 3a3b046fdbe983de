// driver_package.cc -- the USB serial driver package, written out of the payload when used

#include "driver/driver_package.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/installer_state.h"
#include "driver/package_folder.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "payload/payload.h"

static int package_written;       // a package is in its private folder now
static char written_folder[1024]; // the folder of the package last written, for logs only

// @returns 1 if the payload carries a driver INF, else 0
static int payload_has_inf(void) {
  for (int i = 0; i < payload.count; i++)
    if (ends_with(payload.names[i], ".inf"))
      return 1;
  return 0;
}

// @returns the base of payload name `name`
static const char *base_name(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

const char *driver_inf_written_path(int index) {
  static char path[sizeof written_folder + PATH_BUFFER_SIZE];
  path[0] = '\0';
  for (int i = 0; i < payload.count && written_folder[0]; i++)
    if (ends_with(payload.names[i], ".inf") && index-- == 0)
      snprintf(path, sizeof path, "%s%s", written_folder, base_name(payload.names[i]));
  return path;
}

// Records folder + name as the path of INF number `index`; an INF new to
// the records has no installed copy known.
// @returns 0, or -1 without memory (message in last_error)
static int record_inf(int index, const char *folder, const char *name) {
  size_t size = strlen(folder) + strlen(name) + 1;
  char *path = (char *)malloc(size);
  if (!path) {
    set_error("Unable to record the driver file \"%s%s\": out of memory.", folder, name);
    return -1;
  }
  snprintf(path, size, "%s%s", folder, name);
  if (index >= state.driver_inf_count)
    state.driver_inf_installed[index] = NULL;
  free(state.driver_inf_paths[index]);
  state.driver_inf_paths[index] = path;
  return 0;
}

// Writes the package's files into `folder` and records its INFs.
// @returns the INFs written, or -1 (message in last_error)
static int write_package(const char *folder) {
  int infs = 0;
  for (int i = 0; i < payload.count && infs < MAX_DRIVER_INFS; i++) {
    const char *name = payload.names[i];
    int inf = ends_with(name, ".inf");
    if (!inf && !ends_with(name, ".cat"))
      continue;
    const char *base = base_name(name);
    if (write_package_file(base, payload.data[i], payload.sizes[i]) != 0)
      return -1;
    if (inf && record_inf(infs++, folder, base) != 0)
      return -1;
  }
  return infs;
}

int extract_driver_package(void) {
  if (package_written || !payload_has_inf())
    return state.driver_inf_count;
  char folder[1024];
  if (make_package_folder(folder, sizeof folder) != 0)
    return 0;
  int infs = write_package(folder);
  if (infs < 0) {
    remove_package_folder();
    return 0;
  }
  state.driver_inf_count = infs;
  package_written = 1;
  snprintf(written_folder, sizeof written_folder, "%s", folder);
  return infs;
}

void remove_driver_package(void) {
  remove_package_folder();
  package_written = 0;
  // The removed folder's name could be taken by anyone who can write the
  // temporary folder: its paths must not be used again. The installed
  // copies stay known, by index.
  for (int i = 0; i < state.driver_inf_count; i++) {
    free(state.driver_inf_paths[i]);
    state.driver_inf_paths[i] = NULL;
  }
}

int driver_package_unrecorded(void) {
  return !package_written && payload_has_inf();
}
