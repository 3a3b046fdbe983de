// device_update.h -- installing the package INFs and pointing devices at the driver

#ifndef PELLIXKIT_DRIVER_DEVICE_UPDATE_H
#define PELLIXKIT_DRIVER_DEVICE_UPDATE_H

#include "driver/setup_api.h"

// Writes a fresh driver package (driver_package.h), copies every recorded
// package INF without an installed copy into the system's INF store,
// records the copy's name and updates the devices its [DeviceList] names;
// the package is removed afterwards, whatever the result. Stops at the first refused copy; copies
// made before it stay recorded. A package that could not be written out fails too, and so does a
// 32-bit installer whose device update 64-bit Windows refused (ERROR_IN_WOW64): its message asks
// for the 64-bit installer.
// @returns 0 if every INF has an installed copy now (also when there was
// nothing to copy), -1 if not (message in last_error)
int install_driver_infs(void);

// @returns the system's text for error `code` without its closing line
// break, inserts such as "%1" left as they stand; "" when it has none. A
// static buffer that the next call overwrites.
const char *system_error_text(DWORD code);

// @returns the sum of update_devices_for_inf over the package INFs that
// have an installed copy, read from a fresh package removed afterwards; -1
// if that package could not be written (message in last_error), and then
// nothing is updated
int update_all_devices(void);

// Updates the devices for every ID that a "DriverInstall,<ID>" line of the
// INF's [DeviceList] section names.
// @returns the sum of update_devices_by_id over those IDs, 0 if the INF
// cannot be opened
int update_devices_for_inf(const char *inf_path);

// Has Windows update the present devices carrying `id` and marks every
// absent device listing it (as hardware or compatible ID, each list
// counting once) for reinstallation.
// @returns 1 if the update call succeeded, plus 1 per mark set
int update_devices_by_id(const char *inf_path, const char *id);

// Sets CONFIGFLAG_REINSTALL on a device that is not present, so Windows
// installs the driver when it next appears. Present devices are left alone.
// @returns 1 if the flag was written, else 0
int mark_for_reinstall(HDEVINFO devices, SP_DEVINFO_DATA *device);

#endif
