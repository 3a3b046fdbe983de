// driver_step.h -- the USB serial driver after the files, without a window

#ifndef PELLIXKIT_CLI_DRIVER_STEP_H
#define PELLIXKIT_CLI_DRIVER_STEP_H

#include "cli/cli_options.h"

// Finds out whether the driver is on the system and installs it as `choice`
// asks, as the wizard's driver page would; tells each step on standard
// error and in the log.
// @returns 0 if the driver is installed, present, or skipped by request;
// -1 if it was not installed (not an administrator, or the system refused)
int run_driver_step(DriverChoice choice);

#endif
