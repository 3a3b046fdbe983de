// inf_fuzz.cc -- fuzz target: an INF read through the setup stand-in, as the driver code reads it
//
// The input is the simulated system's usbser.inf: its version text, its
// [DeviceList] (the device update) and the in-box driver's sections are read.

#include <stdlib.h>

#include "driver/device_update.h"
#include "driver/inf_text.h"
#include "driver/installed_driver.h"
#include "tests/fuzz/fuzz_support.h"

static std::string inf_path;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("PELLIXKIT_SIMULATED_WINDOWS", fuzz_dir().c_str(), 1);
  inf_path = fuzz_dir() + "inf/usbser.inf";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_write_file("inf/usbser.inf", data, size);
  char text[INF_VERSION_SIZE];
  read_inf_version(inf_path.c_str(), text);
  update_devices_for_inf(inf_path.c_str());
  inbox_serial_driver_present();
  return 0;
}
