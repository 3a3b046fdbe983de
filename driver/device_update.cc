// device_update.cc -- installing the package INFs and pointing devices at the driver

#include "driver/device_update.h"

#include <stdlib.h>
#include <string.h>

#include "core/installer_state.h"
#include "driver/driver_package.h"
#include "driver/inf_text.h"
#include "install/last_error.h"

// Buffer sizes: a [DeviceList] value text, a device's ID list, the name of
// an installed copy, a system error text.
#define DEVICE_LINE_SIZE 8192
#define ID_LIST_SIZE 32768
#define COPY_NAME_SIZE 260
#define ERROR_TEXT_SIZE 800

// The [DeviceList] value prefix that names a device ID.
static const char driver_install_prefix[] = "DriverInstall,";

// Set when Windows refused a device update because this is a 32-bit
// program on 64-bit Windows, where only a 64-bit program may update devices.
static int update_refused_in_wow64;

const char *system_error_text(DWORD code) {
  static char text[ERROR_TEXT_SIZE];
  // Some texts hold "%1"-style inserts; with no arguments to put in, they
  // must come back as they stand.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                code, 0, text, sizeof text, NULL);
  // The system's texts end in a line break, which would push the closing
  // quote onto a line of its own.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
    length--;
  text[length] = 0;
  return text;
}

// Records the Windows failure of copying `inf_path` as the installer's message.
static void set_copy_error(const char *inf_path, DWORD code) {
  set_error("Driver Installation Failed.\nAn error occurred while installing an INF file:\n%s\n"
            "Windows error: %08X = \"%s\"",
            inf_path, (unsigned)code, system_error_text(code));
}

// Copies every recorded INF without an installed copy, as install_driver_infs.
static int copy_missing_infs(void) {
  update_refused_in_wow64 = 0;
  for (int i = 0; i < state.driver_inf_count; i++) {
    char name[COPY_NAME_SIZE];
    const char *path = state.driver_inf_paths[i];
    if (state.driver_inf_installed[i])
      continue;
    if (!SetupCopyOEMInfA(path, NULL, SPOST_NONE, 0, name, sizeof name, NULL, NULL)) {
      set_copy_error(path, GetLastError());
      return -1;
    }
    state.driver_inf_installed[i] = strdup(name);
    update_devices_for_inf(path);
    if (update_refused_in_wow64) {
      set_error("Driver Installation Failed.\nThis 32-bit installer cannot install the driver on "
                "64-bit Windows.  Please run the 64-bit installer (the one in the \"x64\" folder) "
                "to install the driver, or click \"Skip Driver Install\" to go on without it.");
      return -1;
    }
  }
  return 0;
}

// Writes a fresh package. A package that could not be written cannot be
// used; saying so beats reporting success with nothing done, and the paths
// of an earlier package, long removed, are never used instead.
// @returns 0 if written (or the payload has none), -1 if not (message in
// last_error, after `failure` and a line break)
static int write_fresh_package(const char *failure) {
  if (extract_driver_package() > 0 || !driver_package_unrecorded())
    return 0;
  char reason[LAST_ERROR_SIZE];
  strcpy(reason, get_last_error());
  set_error("%s\n%s", failure, reason);
  return -1;
}

int install_driver_infs(void) {
  if (write_fresh_package("Driver Installation Failed.") != 0)
    return -1;
  int result = copy_missing_infs();
  remove_driver_package();
  return result;
}

int update_all_devices(void) {
  if (write_fresh_package("Driver Update Failed.") != 0)
    return -1;
  int updated = 0;
  for (int i = 0; i < state.driver_inf_count; i++)
    if (state.driver_inf_installed[i] && state.driver_inf_paths[i])
      updated += update_devices_for_inf(state.driver_inf_paths[i]);
  remove_driver_package();
  return updated;
}

int update_devices_for_inf(const char *inf_path) {
  char text[DEVICE_LINE_SIZE];
  HINF inf = SetupOpenInfFileA(inf_path, NULL, INF_STYLE_WIN4, NULL);
  if (inf == INVALID_HANDLE_VALUE)
    return 0;
  int updated = 0;
  INFCONTEXT line;
  BOOL found = SetupFindFirstLineA(inf, "DeviceList", NULL, &line);
  for (; found; found = SetupFindNextLine(&line, &line)) {
    if (!SetupGetLineTextA(&line, NULL, NULL, NULL, text, sizeof text, NULL))
      continue;
    size_t prefix = sizeof driver_install_prefix - 1;
    if (strncmp(text, driver_install_prefix, prefix) == 0 && text[prefix])
      updated += update_devices_by_id(inf_path, text + prefix);
  }
  SetupCloseInfFile(inf);
  return updated;
}

// @returns 1 if the device's `property` is an ID list holding `id`, else 0
static int device_lists_id(HDEVINFO devices, SP_DEVINFO_DATA *device, DWORD property,
                           const char *id, char *ids) {
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyA(devices, device, property, &type, (BYTE *)ids,
                                         ID_LIST_SIZE, NULL))
    return 0;
  return type == REG_MULTI_SZ && multi_sz_contains(ids, id);
}

int update_devices_by_id(const char *inf_path, const char *id) {
  int updated =
      UpdateDriverForPlugAndPlayDevicesA((HWND)state.main_window_handle, id, inf_path, 0, NULL) ? 1
                                                                                                : 0;
  if (!updated && GetLastError() == ERROR_IN_WOW64)
    update_refused_in_wow64 = 1;
  HDEVINFO devices = SetupDiGetClassDevsA(NULL, NULL, NULL, DIGCF_ALLCLASSES);
  if (devices == INVALID_HANDLE_VALUE)
    return updated;
  // Two NULs past the buffer that no read reaches end every list, even one
  // the system did not end properly.
  char *ids = (char *)calloc(ID_LIST_SIZE + 2, 1);
  SP_DEVINFO_DATA device;
  for (DWORD index = 0; ids; index++) {
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(devices, index, &device))
      break;
    if (device_lists_id(devices, &device, SPDRP_HARDWAREID, id, ids))
      updated += mark_for_reinstall(devices, &device);
    if (device_lists_id(devices, &device, SPDRP_COMPATIBLEIDS, id, ids))
      updated += mark_for_reinstall(devices, &device);
  }
  free(ids);
  SetupDiDestroyDeviceInfoList(devices);
  return updated;
}

int mark_for_reinstall(HDEVINFO devices, SP_DEVINFO_DATA *device) {
  ULONG status = 0;
  ULONG problem = 0;
  DWORD flags = 0;
  DWORD type = 0;
  if (CM_Get_DevNode_Status(&status, &problem, device->DevInst, 0) != CR_NO_SUCH_DEVNODE)
    return 0;
  if (!SetupDiGetDeviceRegistryPropertyA(devices, device, SPDRP_CONFIGFLAGS, &type, (BYTE *)&flags,
                                         sizeof flags, NULL))
    return 0;
  flags |= CONFIGFLAG_REINSTALL;
  return SetupDiSetDeviceRegistryPropertyA(devices, device, SPDRP_CONFIGFLAGS, (BYTE *)&flags,
                                           sizeof flags)
             ? 1
             : 0;
}
