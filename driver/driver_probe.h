// driver_probe.h -- whether the USB serial driver is on the system, found out once per process

#ifndef PELLIXKIT_DRIVER_DRIVER_PROBE_H
#define PELLIXKIT_DRIVER_DRIVER_PROBE_H

// Finds out whether the driver is on the system: sets inbox_driver_found
// and driver_installed when it is, and driver_probe_done. Unless the in-box
// driver is there, writes the driver package to a private folder, looks
// for an installed copy of each INF, and removes the package again.
void detect_driver(void);

#endif
