// driver_step.cc -- the USB serial driver after the files, without a window

#include "cli/driver_step.h"

#include <stdio.h>

#include "cli/install_log.h"
#include "core/installer_state.h"
#include "driver/device_update.h"
#include "driver/driver_package.h"
#include "driver/driver_probe.h"
#include "driver/is_admin.h"
#include "install/last_error.h"

// Tells one step on standard error and in the log.
static void tell_step(const char *step, const char *text) {
  fprintf(stderr, "USB serial driver: %s%s%s\n", step, text[0] ? ": " : "", text);
  log_event("driver", "%s%s%s", step, text[0] ? "\t" : "", log_text(text).text);
}

int run_driver_step(DriverChoice choice) {
  if (choice == DRIVER_SKIP) {
    tell_step("skipped", "by request (--no-driver)");
    return 0;
  }
  detect_driver();
  if (state.driver_installed) {
    tell_step("present", state.inbox_driver_found ? "Windows 10 USB Serial driver found."
                                                  : "USB Serial driver is installed.");
    return 0;
  }
  if (!is_admin()) {
    tell_step(choice == DRIVER_INSTALL ? "not installed" : "skipped",
              "installing it needs administrator access; run this installer as an "
              "administrator, or with --no-driver to leave it out");
    return -1;
  }
  int result = install_driver_infs();
  // The INFs of the package the install wrote (and removed again).
  for (int i = 0; i < state.driver_inf_count; i++)
    log_event("driver", "package\t%s", log_text(driver_inf_written_path(i)).text);
  if (result != 0) {
    fprintf(stderr, "USB serial driver: not installed:\n%s\n", get_last_error());
    log_event_lines("error", get_last_error());
    log_event("driver", "not installed");
    return -1;
  }
  for (int i = 0; i < state.driver_inf_count; i++)
    log_event("driver", "copied\t%s\t%s", log_text(driver_inf_written_path(i)).text,
              log_text(state.driver_inf_installed[i]).text);
  tell_step("installed", "");
  return 0;
}
