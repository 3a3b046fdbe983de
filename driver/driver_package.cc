// driver_package.cc -- the USB serial driver package, written out of the payload

#include "driver/driver_package.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/installer_state.h"
#include "driver/setup_api.h"
#include "install/file_writer.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "payload/payload.h"

// Remembers the INF written at folder + name; without memory it stays
// written but unrecorded, and last_error says so.
static void record_inf(const char *folder, const char *name) {
  size_t size = strlen(folder) + strlen(name) + 64;
  char *path = (char *)malloc(size);
  if (!path) {
    set_error("Unable to record the driver file \"%s%s\": out of memory.", folder, name);
    return;
  }
  snprintf(path, size, "%s%s", folder, name);
  state.driver_inf_installed[state.driver_inf_count] = NULL;
  state.driver_inf_paths[state.driver_inf_count++] = path;
}

int extract_driver_package(void) {
  char folder[1024];
  if (state.driver_inf_count != 0)
    return state.driver_inf_count;
  // No fixed fallback folder: anyone could plant a link at a known name there.
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) {
    set_error("No temporary folder is available for the driver package.");
    return 0;
  }
  for (int i = 0; i < payload.count; i++) {
    const char *name = payload.names[i];
    if (ends_with(name, ".cat")) {
      write_entry(folder, "", name, i);
      continue;
    }
    if (!ends_with(name, ".inf") || write_entry(folder, "", name, i) != 0)
      continue;
    record_inf(folder, name);
    if (state.driver_inf_count == MAX_DRIVER_INFS)
      break;
  }
  return state.driver_inf_count;
}

int driver_package_unrecorded(void) {
  if (state.driver_inf_count != 0)
    return 0;
  for (int i = 0; i < payload.count; i++)
    if (ends_with(payload.names[i], ".inf"))
      return 1;
  return 0;
}
