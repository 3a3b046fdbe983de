// installed_driver.h -- whether the USB serial driver is already on the system

#ifndef PELLIXKIT_DRIVER_INSTALLED_DRIVER_H
#define PELLIXKIT_DRIVER_INSTALLED_DRIVER_H

// Recognises the Windows 10 in-box driver: the system's "usbser.inf" must
// install usbser.sys and register the serial port property page as the
// second line of its UsbSerial_AddReg section. Unreadable means absent.
// @returns 1 if the in-box driver is there, else 0
int inbox_serial_driver_present(void);

// Looks for an installed copy of the package INF at `inf_path`: an INF of
// the system INF folder with "oem" in its name (case ignored) and the same
// version text byte for byte; the first in the system's list order wins.
// @returns the copy's bare file name (allocated), or null when there is
// none or the search failed
char *find_installed_inf(const char *inf_path);

// Looks for the installed copy of every recorded package INF and stores the
// answers in driver_inf_installed.
// @returns how many package INFs have no installed copy
int count_missing_infs(void);

#endif
