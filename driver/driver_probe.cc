// driver_probe.cc -- whether the USB serial driver is on the system, found out once per process

#include "driver/driver_probe.h"

#include "core/installer_state.h"
#include "driver/driver_package.h"
#include "driver/installed_driver.h"

void detect_driver(void) {
  if (inbox_serial_driver_present()) {
    state.inbox_driver_found = 1;
    state.driver_installed = 1;
  } else {
    // The package is written only for the look-up, and gone before the
    // page waits for the user: the install writes a fresh one.
    extract_driver_package();
    // A package that could not be written out is not installed either.
    if (!driver_package_unrecorded() && count_missing_infs() == 0)
      state.driver_installed = 1;
    remove_driver_package();
  }
  state.driver_probe_done = 1;
}
