// driver_package.h -- the USB serial driver package, written out of the payload

#ifndef PELLIXKIT_DRIVER_DRIVER_PACKAGE_H
#define PELLIXKIT_DRIVER_DRIVER_PACKAGE_H

// Writes the driver package (every payload entry ending with ".inf" or
// ".cat") to the temporary folder and records each INF written in
// driver_inf_paths, with no installed copy known, in payload order, at most
// MAX_DRIVER_INFS. Runs only while nothing is recorded, so once an INF is
// recorded later calls write nothing. Without a temporary folder nothing is
// written or recorded (reason in last_error).
// @returns driver_inf_count
int extract_driver_package(void);

// @returns 1 if the payload carries a driver INF but none is recorded (the
// package could not be written), else 0
int driver_package_unrecorded(void);

#endif
