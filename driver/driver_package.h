// driver_package.h -- the USB serial driver package, written out of the payload when used

#ifndef PELLIXKIT_DRIVER_DRIVER_PACKAGE_H
#define PELLIXKIT_DRIVER_DRIVER_PACKAGE_H

// Writes the driver package (every payload entry ending with ".inf" or
// ".cat", under its file name) into a new private folder (package_folder.h)
// and records the path of each INF in driver_inf_paths, in payload order, at
// most MAX_DRIVER_INFS, replacing the paths of an earlier package; an INF
// recorded before keeps its installed copy. While a package is written,
// later calls write nothing. A payload without an INF writes nothing and
// leaves the records as they are. A package that cannot be written is
// removed again (reason in last_error).
// @returns driver_inf_count, 0 when the package could not be written
int extract_driver_package(void);

// Removes the package written by extract_driver_package, whatever happened
// since: its files and folder are gone afterwards, and so are the recorded
// paths (null), since anyone who may write the temporary folder could put
// something else at them. driver_inf_count and the installed copies stay.
void remove_driver_package(void);

// @returns the path that INF number `index` had in the package last
// written, as text for a log only: that folder is removed, and nothing is
// opened by this path again. A static buffer that the next call overwrites;
// "" when there is none.
const char *driver_inf_written_path(int index);

// @returns 1 if the payload carries a driver INF but no package is written
// (it could not be), else 0
int driver_package_unrecorded(void);

#endif
